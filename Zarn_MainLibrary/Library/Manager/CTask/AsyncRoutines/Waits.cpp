// The waits, the untyped combinators and the resumer operations without a value of RoutineBase.
#include <stdexcept>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Core/Time.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineExtensions.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"

namespace Zarn::Tasks {
namespace {

using Internal::RoutineNode;
using Internal::TaskRoutine;

float Clock(bool ignoreTimeScale) { return ignoreTimeScale ? Engine::Time::unscaledTime() : Engine::Time::time(); }

} // namespace

CTask<void> RoutineBase::WaitForNextFrame()
{
    // Checked before anything is made: outside a body there is no manager to wake the wait.
    RoutineBase* current = RoutineNode::CurrentForNew();
    if (!current)
        throw std::logic_error("WaitForNextFrame must be awaited inside a task body");
    if (!current->manager)
        throw std::runtime_error("Routine is not associated with a manager!");
    auto* task = RoutineNode::Get<TaskRoutine<void>>(true);
    // The id travels with the pointer because the object is pooled and may serve another use by
    // the time the manager resumes it.
    current->manager->AddNextFrameResumer(Internal::LightResumer(task, task->id));
    return CTask<void>(task);
}

CTask<void> RoutineBase::WaitForSeconds(float seconds, bool ignoreTimeScale)
{
    // The clock starts at the first step (the await), not when the task is made.
    const float endTime = Clock(ignoreTimeScale) + seconds;
    // Time is tested once per wake, so the wait ends on the first frame at or past the end: from
    // 10.00 with 0.05 seconds and frames at 10.03 and 10.06, it ends at 10.06. Zero or negative
    // seconds end it without waiting a frame.
    while (Clock(ignoreTimeScale) < endTime)
        co_await WaitForNextFrame();
}

CTask<void> RoutineBase::WaitUntil(std::function<bool()> condition)
{
    // The body does not run until the task is started, so this throws in the first step and stops
    // the task tree, not in the call that made the task.
    if (!condition)
        throw std::invalid_argument("WaitUntil: no condition");
    // A condition that already holds finishes the task in its first step, with no frame passed.
    while (!condition())
        co_await WaitForNextFrame();
}

CTask<void> RoutineBase::WaitForCustomYieldInstruction(std::shared_ptr<Engine::CustomYieldInstruction> instruction)
{
    if (!instruction)
        throw std::invalid_argument("WaitForCustomYieldInstruction: no instruction");
    // The frame holds its own shared pointer, which keeps the instruction alive between polls.
    while (instruction->keepWaiting())
        co_await WaitForNextFrame();
}

CTask<void> RoutineBase::WaitForAssetBundleLoadOperation(std::shared_ptr<Engine::AsyncOperation> operation)
{
    if (!operation)
        throw std::invalid_argument("WaitForAssetBundleLoadOperation: no operation");
    // Polled once per frame, so the waiter continues at a later Update than the completion itself,
    // whereas WaitForAsyncOperation is woken by the completed event.
    while (!operation->isDone())
        co_await WaitForNextFrame();
}

CTask<void> RoutineBase::WaitForAsyncOperation(std::shared_ptr<Engine::AsyncOperation> operation)
{
    if (!operation)
        throw std::invalid_argument("WaitForAsyncOperation: no operation");
    // An operation that is already done needs neither a resumer nor a handler.
    if (operation->isDone())
        co_return;
    // If this wait is stopped first, the resumer stays out of the pool for good: the
    // handler may still call it, and finds a task id that no longer matches.
    IResumer<Engine::AsyncOperation*>& resumer = GetResumer<Engine::AsyncOperation*>();
    operation->AddCompleted([r = &resumer](Engine::AsyncOperation& done) { r->Resume(&done); });
    co_await resumer;
    // Reached only after the handler has resumed this wait, so the resumer goes back to the pool
    // when its call has been made.
    ReleaseResumer(resumer);
}

CTask<void> RoutineBase::WaitForAll(std::span<const RoutineRef> routines)
{
    // Checks and starts the routines inside this call, before anything is awaited, so the span
    // need only last until it returns.
    return CTask<void>(Internal::Combine<Internal::Until::All, TaskRoutine<void>, &Internal::StepAll>(routines));
}

CTask<void> RoutineBase::WaitForAll(const RoutineList& routines) { return WaitForAll(routines.Span()); }

CTask<void> RoutineBase::WaitForAny(std::span<const RoutineRef> routines)
{
    // The first routine to finish ends the wait, and stepping the combined task stops the others.
    return CTask<void>(Internal::Combine<Internal::Until::First, TaskRoutine<void>, &Internal::StepFirst>(routines));
}

CTask<void> RoutineBase::WaitForAny(const RoutineList& routines) { return WaitForAny(routines.Span()); }

CTask<void> RoutineBase::Continue()
{
    auto* task = RoutineNode::Get<TaskRoutine<void>>(false);
    task->SetResult();
    return CTask<void>(task);
}

IResumer<>& RoutineBase::GetResumer() { return GetResumer<void>(); }

void RoutineBase::ReleaseResumer(IResumer<>& resumer) { ReleaseResumer<void>(resumer); }

CTask<void> RoutineBase::WaitForResumer(IResumer<>& resumer) { return WaitForResumer<void>(resumer); }

CTask<void> RoutineExtensions::GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation)
{
    // The coroutine is created suspended; until Start runs, no completed handler is registered. An
    // operation that is already done gives back a finished task.
    CTask<void> task = RoutineBase::WaitForAsyncOperation(std::move(operation));
    task.Start();
    return task;
}

CTask<void> RoutineExtensions::GetAwaiter(std::shared_ptr<Engine::CustomYieldInstruction> instruction)
{
    CTask<void> task = RoutineBase::WaitForCustomYieldInstruction(std::move(instruction));
    // Makes the first keepWaiting test happen now instead of at some later step.
    task.Start();
    return task;
}

} // namespace Zarn::Tasks
