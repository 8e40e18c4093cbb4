#pragma once
// The registry of the seven managers, in the order they are made. The app layer and the
// hot-fix code reach the managers through it; framework code uses each manager's own I.
//
// The fields are weak handles to the components on "__Manager__": once a manager is destroyed
// (the shared object goes at the end of the process) its field reads empty, so a late
// Dispose skips it instead of touching freed memory. Dispose does not clear the fields.
#include "Engine/Scene/Object.h"

namespace Zarn {
class AssetbundleMgr;
class UIMgr;
class ILRMgr;
class VersionCheckMgr;
class CTaskMgr;
class SqliteMgr;
class MainThreadMgr;
} // namespace Zarn

namespace ZarnApp {

class Mgr {
public:
    static inline Engine::Ref<Zarn::AssetbundleMgr> Assetbundle;
    static inline Engine::Ref<Zarn::UIMgr> UI;
    static inline Engine::Ref<Zarn::ILRMgr> ILR;
    static inline Engine::Ref<Zarn::VersionCheckMgr> VersionCheck;
    static inline Engine::Ref<Zarn::CTaskMgr> Task;
    static inline Engine::Ref<Zarn::SqliteMgr> Sqlite;
    static inline Engine::Ref<Zarn::MainThreadMgr> MainThread;

    Mgr() = delete;

    // Creates the managers on the shared object, in the order of the fields above.
    static void Initialize();
    // Disposes asset access, configuration store, UI, hot-fix host and version check, in that
    // order, then stops every root task; a manager that is not there is skipped. The
    // main-thread queue is not disposed.
    static void Dispose();

    // Tests: every field empty.
    static void ResetForTests()
    {
        Assetbundle = nullptr;
        UI = nullptr;
        ILR = nullptr;
        VersionCheck = nullptr;
        Task = nullptr;
        Sqlite = nullptr;
        MainThread = nullptr;
    }
};

} // namespace ZarnApp
