// The framework's statics start afresh with the engine's services, so that one restart of the
// engine (Engine::Services::Restart) gives a test what a new process has.
#include "Engine/Services.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace {

[[maybe_unused]] const bool g_registered = (Engine::Services::AddRestartHook([] {
    Zarn::Settings::ResetForTests();
    Zarn::VerCheckLang::ResetForTests();
    Zarn::SqliteMgr::ResetForTests();
    Zarn::MD5Utils::ResetForTests();
    Zarn::Tasks::RoutineBase::ResetForTests();
}), true);

} // namespace
