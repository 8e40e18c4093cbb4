/*
 * Hands root tasks to the task manager, which is looked up anew on each call, and wraps an engine
 * operation in a waiting task.
 */
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"

#include <stdexcept>

#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"

namespace Zarn::Tasks {
namespace {

CTaskMgr& TaskManager()
{
    CTaskMgr* manager = CTaskMgr::I.get();
    if (!manager)
        throw std::logic_error("CTaskExtension.Run: the task manager does not exist (CTaskMgr.Create has not run)");
    return *manager;
}

} // namespace

void CTaskExtension::Run(CTask<> task) { TaskManager().Run(task); }

CTaskHandle CTaskExtension::RunHandle(CTask<> task) { return TaskManager().RunHandle(task); }

CTask<> CTaskExtension::GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation)
{
    CTask<> task = RoutineBase::WaitForAssetBundleLoadOperation(std::move(operation));
    // The wait is created cold; without this the caller would receive a task whose first step has
    // not run.
    task.Start();
    return task;
}

} // namespace Zarn::Tasks
