#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/CoroutineBody.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks {

using Internal::RoutineNode;

void RoutineBase::ThrowNoManager() { throw std::runtime_error("Routine is not associated with a manager!"); }

void RoutineBase::Step()
{
    if (id == 0)
        return;
    // Resuming a body that is running now would re-enter its coroutine frame.
    if (stateMachine && stateMachine->running)
        return;
    if (state == State::NotStarted)
        state = State::Running;
    RoutineNode& node = *RoutineNode::Of(this);
    if (!stateMachine) {
        node.ReleaseChildren();
        state = State::Finished;
        node.Finish();
        return;
    }
    node.StopChildren();
    uint64_t stepId = id;
    node.RunBody();
    // Stopped, or released and reused, while the body ran: nothing here is this use's any more.
    if (id != stepId)
        return;
    node.ReleaseDeadChildren();
    if (state != State::Finished)
        return;
    node.Finish();
}

} // namespace Zarn::Tasks

namespace Zarn::Tasks::Internal {

// Nearly every body is a coroutine frame. With the box of that body made here, the compiler
// sees it while it builds the step, and calls its MoveNext and Clear directly (after checking
// the box's type) rather than through the virtual table.
template class StateMachineRef<CoroutineBody>;

[[gnu::always_inline]] inline void RoutineNode::RunBody()
{
    // Pops the stack and hands the box back even when the body's resume throws.
    struct Scope {
        std::vector<Frame>& stack;
        IStateMachineRef* box;
        ~Scope()
        {
            stack.pop_back();
            box->running = false;
            if (box->releasePending) {
                box->releasePending = false;
                ReleaseBox(box);
            }
        }
    };
    IStateMachineRef* box = stateMachine;
    std::vector<Frame>& stack = Shared().steppingStack;
    stack.push_back({this, id});
    box->running = true;
    Scope scope{stack, box};
    box->MoveNext();
}

// Children live only until their parent's next step. A dead child has nothing left to stop:
// its subtree is gone, and it never runs a callback again. Stopping runs callbacks that may
// change the list: the walk goes on after the child it stopped while that child is still
// in the list, and starts over otherwise (stopped children are passed over).
[[gnu::always_inline]] inline void RoutineNode::StopChildren()
{
    for (RoutineBase* child = firstChild; child;) {
        if (child->id != 0) {
            StopLiveChild(child);
            if (child->parent != this) {
                child = firstChild;
                continue;
            }
        }
        child = child->nextSibling;
    }
}

// Releasing destroys a body, whose destructors may change the list: the walk goes on after
// the last live child it passed while that one is still in the list, and starts over
// otherwise (live children are passed over).
[[gnu::always_inline]] inline void RoutineNode::ReleaseDeadChildren()
{
    RoutineBase* passed = nullptr;
    for (RoutineBase* child = firstChild; child;) {
        if (child->id != 0) {
            passed = child;
            child = child->nextSibling;
            continue;
        }
        UnlinkChild(child);
        child->parent = nullptr;
        Release(child);
        if (passed && passed->parent != this)
            passed = nullptr;
        child = passed ? passed->nextSibling : firstChild;
    }
}

// The continuation runs once the routine is dead, but before anybody has released it: an
// awaiting body reads a finished task's result there.
[[gnu::always_inline]] inline void RoutineNode::Finish()
{
    // Nobody waits yet: an awaited child that finished in its first step.
    if (!onFinish) {
        Stop();
        return;
    }
    if (onFinish.IsDirect()) {
        Continuation::Direct next = onFinish.TakeDirect();
        Stop();
        next();
        return;
    }
    FinishWithCallback();
}

// The rarer cases of a step, kept out of its path so that the common one stays short.
[[gnu::noinline]] void RoutineNode::StopLiveChild(RoutineBase* child) { child->Stop(); }

// Beside Step, which it calls directly: every continuation of an await runs through here.
void RoutineNode::StepIfAlive(RoutineBase* routine, uint64_t useId)
{
    // Object and id: a completion that arrives after this use ended steps nothing.
    if (routine->id == useId)
        routine->Step();
}

[[gnu::noinline]] void RoutineNode::FinishWithCallback()
{
    Continuation continuation = onFinish.Take();
    Stop();
    if (continuation)
        continuation();
}

} // namespace Zarn::Tasks::Internal

namespace Zarn::Tasks {

void RoutineBase::RunStopCallback(const std::exception_ptr& error)
{
    // Taken before the call, so a callback that stops the same root does not run again.
    std::function<void(std::exception_ptr)> callback = std::move(onStop);
    onStop = nullptr;
    callback(error);
}

void RoutineBase::ReleaseAllChildren()
{
    // Releasing runs callbacks that may change this list: always take the first child, and
    // detach it before its release. Children attached meanwhile are released too.
    RoutineNode& node = *RoutineNode::Of(this);
    while (RoutineBase* child = firstChild) {
        node.UnlinkChild(child);
        child->parent = nullptr;
        RoutineNode::Release(child);
    }
}

void RoutineBase::Release(RoutineBase* routine) { RoutineNode::Release(routine); }

std::vector<RoutineBase*> RoutineBase::Children() const
{
    std::vector<RoutineBase*> list;
    for (RoutineBase* child = firstChild; child; child = child->nextSibling)
        list.push_back(child);
    return list;
}

const Internal::TypedPool<RoutineBase::IStateMachineRef>& RoutineBase::StateMachinePool()
{
    return RoutineNode::Shared().stateMachinePool;
}

const Internal::TypedPool<RoutineBase>& RoutineBase::RoutinePool() { return RoutineNode::Shared().pool; }

const Internal::TypedPool<IResumerBase>& RoutineBase::ResumerPool() { return RoutineNode::Shared().resumerPool; }

void RoutineBase::ClearPools()
{
    RoutineNode::SharedState& s = RoutineNode::Shared();
    s.stateMachinePool.Clear();
    s.pool.Clear();
    s.resumerPool.Clear();
}

void RoutineBase::Report()
{
    RoutineNode::SharedState& s = RoutineNode::Shared();
    Engine::Log::Info(fmt::format("stateMachinePool = {}", s.stateMachinePool.Report()));
    Engine::Log::Info(fmt::format("pool = {}", s.pool.Report()));
    Engine::Log::Info(fmt::format("resumerPool = {}", s.resumerPool.Report()));
}

void RoutineBase::ResetForTests()
{
    RoutineNode::SharedState& s = RoutineNode::Shared();
    s.stateMachinePool.ResetForTests();
    s.pool.ResetForTests();
    s.resumerPool.ResetForTests();
    s.steppingStack.clear();
}

} // namespace Zarn::Tasks
