/*
 * Turns an operation or instruction awaited in a coroutine body into a wait task, through the
 * extension classes.
 */
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/CTaskBuilder.h"

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineExtensions.h"

namespace Zarn::Tasks::Internal {

CTask<void> PromiseBase::AwaitPackageOperation(std::shared_ptr<Engine::AsyncOperation> operation)
{
    return CTaskExtension::GetAwaiter(std::move(operation));
}

CTask<void> PromiseBase::AwaitEngineOperation(std::shared_ptr<Engine::AsyncOperation> operation)
{
    // Moving the pointer on hands the share to the wait, which keeps the operation alive while the
    // awaiting body is suspended.
    return RoutineExtensions::GetAwaiter(std::move(operation));
}

CTask<void> PromiseBase::AwaitInstruction(std::shared_ptr<Engine::CustomYieldInstruction> instruction)
{
    return RoutineExtensions::GetAwaiter(std::move(instruction));
}

} // namespace Zarn::Tasks::Internal
