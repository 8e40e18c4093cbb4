#include "App/Mgr.h"

#include "App/Component/CScrollViewCell.h"
#include "Engine/Services.h"

#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Manager/MainThread/MainThreadMgr.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"

namespace ZarnApp {

void Mgr::Initialize()
{
    Assetbundle = Zarn::AssetbundleMgr::Create();
    UI = Zarn::UIMgr::Create();
    ILR = Zarn::ILRMgr::Create();
    VersionCheck = Zarn::VersionCheckMgr::Create();
    Task = Zarn::CTaskMgr::Create();
    MainThread = Zarn::MainThreadMgr::Create();
    Sqlite = Zarn::SqliteMgr::Create();
}

void Mgr::Dispose()
{
    if (auto m = Assetbundle.get())
        m->Dispose();
    if (auto m = Sqlite.get())
        m->Dispose();
    if (auto m = UI.get())
        m->Dispose();
    if (auto m = ILR.get())
        m->Dispose();
    if (auto m = VersionCheck.get())
        m->Dispose();
    if (auto m = Task.get())
        m->StopAll();
}

namespace {

// The app layer's statics start afresh with the engine's services.
[[maybe_unused]] const bool g_restartRegistered = (Engine::Services::AddRestartHook([] {
    Mgr::ResetForTests();
    Zarn::CScrollViewCell::ResetForTests();
}), true);

} // namespace

} // namespace ZarnApp
