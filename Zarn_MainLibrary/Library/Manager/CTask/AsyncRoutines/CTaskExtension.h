#pragma once
// CTaskExtension: runs tasks as roots of the task manager, and awaits package operations by
// polling.
//
// When it runs: Run makes the task a root of CTaskMgr and runs its first step inside the call.
//
// Known limitation: it needs CTaskMgr; before CTaskMgr.Create has run, Run fails with an
// error.
#include <concepts>
#include <memory>

#include "Engine/Core/AsyncOperation.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskHandle.h"

namespace Zarn::Tasks {

class CTaskExtension {
public:
    // Makes the task a root of CTaskMgr and runs its first step now. Fails with an error if
    // the task manager has not been created.
    static void Run(CTask<> task);
    static CTaskHandle RunHandle(CTask<> task);

    // WaitForAssetBundleLoadOperation of a package operation, started.
    static CTask<> GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation);
};

} // namespace Zarn::Tasks
