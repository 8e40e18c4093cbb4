#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks {

using Internal::RoutineNode;

void RoutineBase::ThrowNoManager() { throw std::runtime_error("Routine is not associated with a manager!"); }

} // namespace Zarn::Tasks

namespace Zarn::Tasks::Internal {

template <bool First>
[[gnu::always_inline]] inline void RoutineNode::RunBody(IStateMachineRef* box)
{
    // Pops the stack and hands the box back even when the body's resume throws.
    struct Scope {
        Frame frame;
        IStateMachineRef* box;
        ~Scope()
        {
            Shared().steppingTop = frame.below;
            box->running = false;
            if (box->releasePending) {
                box->releasePending = false;
                ReleaseBox(box);
            }
        }
    };
    SharedState& shared = Shared();
    Scope scope{{this, id, shared.steppingTop}, box};
    shared.steppingTop = &scope.frame;
    box->running = true;
    if constexpr (First)
        box->ResumeFirst();
    else
        box->Resume();
}

// A step, and the steps its continuations make: when a routine finishes and its continuation
// steps the routine that awaits it, that step runs next in this loop rather than in a call
// nested in this one. The step of the finished routine has nothing left to do by then, so the
// order of everything is the same as with the call.
[[gnu::always_inline]] inline void RoutineNode::StepFrom(RoutineBase* routine)
{
    for (;;) {
        RoutineNode& node = *Of(routine);
        if (node.id == 0)
            return;
        IStateMachineRef* box = node.stateMachine;
        // Resuming a body that is running now would re-enter its coroutine frame.
        if (box && box->running)
            return;
        if (node.state == State::NotStarted)
            node.state = State::Running;
        if (!box) {
            node.ReleaseChildren();
            node.state = State::Finished;
        } else {
            node.StopChildren();
            uint64_t stepId = node.id;
            node.RunBody<false>(box);
            // Stopped, or released and reused, while the body ran: nothing here is this use's
            // any more.
            if (node.id != stepId)
                return;
            node.ReleaseDeadChildren();
            if (node.state != State::Finished)
                return;
        }
        routine = node.Finish();
        if (!routine)
            return;
    }
}

// The first step of a task that is awaited or started: it has a body and no children yet, so
// there is nothing to stop before the body runs. Anything else takes the whole step. Its body
// has never run: a box runs only in the steps of the routine it belongs to, and a routine
// gets a box that is not running (a new frame, or a box from the pool, which takes a box
// back only once its run has ended).
[[gnu::always_inline]] inline void RoutineNode::FirstStepOf(RoutineBase* routine)
{
    RoutineNode& node = *Of(routine);
    IStateMachineRef* box = node.stateMachine;
    if (node.id == 0 || !box || node.firstChild) {
        routine->Step();
        return;
    }
    node.state = State::Running;
    uint64_t stepId = node.id;
    node.RunBody<true>(box);
    if (node.id != stepId)
        return;
    if (node.firstChild)
        node.ReleaseDeadChildren();
    if (node.state != State::Finished)
        return;
    if (RoutineBase* next = node.Finish())
        next->Step();
}

} // namespace Zarn::Tasks::Internal

namespace Zarn::Tasks {

// The two steps are the loops above themselves, not calls to them.
void RoutineBase::Step() { Internal::RoutineNode::StepFrom(this); }

void RoutineBase::FirstStep() { Internal::RoutineNode::FirstStepOf(this); }

} // namespace Zarn::Tasks

namespace Zarn::Tasks::Internal {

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
    RoutineBase* child = firstChild;
    // The dead children at the front, the common case (the child a step awaited): each time
    // from the first child, whatever the release did to the list.
    while (child && child->id == 0) {
        UnlinkFirstChild(child);
        child->parent = nullptr;
        ReleaseDead(child);
        child = firstChild;
    }
    // The live children next: a step that only awaits again keeps all of them, and then
    // nothing more is released.
    RoutineBase* passed = nullptr;
    while (child && child->id != 0) {
        passed = child;
        child = child->nextSibling;
    }
    if (!child)
        return;
    while (child) {
        if (child->id != 0) {
            passed = child;
            child = child->nextSibling;
            continue;
        }
        // Nothing passed: the child is the first one.
        if (passed)
            UnlinkChild(child);
        else
            UnlinkFirstChild(child);
        child->parent = nullptr;
        ReleaseDead(child);
        if (passed && passed->parent != this)
            passed = nullptr;
        child = passed ? passed->nextSibling : firstChild;
    }
}

// The continuation runs once the routine is dead, but before anybody has released it: an
// awaiting body reads a finished task's result there. A continuation that steps an awaiting
// routine is left to the caller's loop: returns that routine, or none when nothing is left
// to step.
[[gnu::always_inline]] inline RoutineBase* RoutineNode::Finish()
{
    if (callbacks)
        return FinishWithCallbacks();
    Continuation::Direct next = onFinish;
    // Stop, but for dropping the continuation: a dead routine never finishes again, and its
    // next use starts without one.
    id = 0;
    if (firstChild) {
        ReleaseAllChildren();
        if (callbacks) [[unlikely]]
            StopCallbacks(nullptr);
    }
    return Continue(next);
}

[[gnu::always_inline]] inline RoutineBase* RoutineNode::Continue(const Continuation::Direct& next)
{
    // Nobody waits yet: an awaited child that finished in its first step.
    if (!next.step)
        return nullptr;
    if (next.step != &StepIfAlive) {
        next();
        return nullptr;
    }
    // Object and id: a completion that arrives after that use ended steps nothing.
    return next.target->id == next.id ? next.target : nullptr;
}

// The rarer cases of a step, kept out of its path so that the common one stays short.
[[gnu::noinline]] void RoutineNode::StopLiveChild(RoutineBase* child) { child->Stop(); }

// The continuation of an await. A step that finishes runs it in its own loop; this is for
// the holders that call a continuation themselves.
void RoutineNode::StepIfAlive(RoutineBase* routine, uint64_t useId)
{
    if (routine->id == useId)
        routine->Step();
}

[[gnu::noinline]] RoutineBase* RoutineNode::FinishWithCallbacks()
{
    Continuation::Direct next = onFinish;
    std::function<void()> callback = std::exchange(callbacks->onFinish, nullptr);
    Stop();
    // A step set after a callback replaced it (registering a callback clears the step).
    if (next.step || !callback)
        return Continue(next);
    callback();
    return nullptr;
}

} // namespace Zarn::Tasks::Internal

namespace Zarn::Tasks {

void RoutineBase::StopCallbacks(const std::exception_ptr& error)
{
    if (callbacks->onFinish)
        callbacks->onFinish = nullptr;
    if (!callbacks->onStop)
        return;
    // Taken before the call, so a callback that stops the same root does not run again.
    std::function<void(std::exception_ptr)> callback = std::exchange(callbacks->onStop, nullptr);
    callback(error);
}

RoutineBase::SideCallbacks& RoutineBase::Side()
{
    // Kept with the object, which is never deleted: a later use that needs it again finds it.
    if (!callbacks)
        callbacks = new SideCallbacks;
    return *callbacks;
}

void RoutineBase::OnCompleted(Continuation continuation)
{
    // A second registration replaces the first, of either kind. A dead routine never
    // finishes again, so it keeps no callback: one given to it is dropped here.
    std::function<void()> callback = continuation.TakeCallback();
    onFinish = continuation.AsDirect();
    if (callback && id != 0)
        Side().onFinish = std::move(callback);
    else if (callbacks)
        callbacks->onFinish = nullptr;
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

const Internal::BodyPool& RoutineBase::StateMachinePool()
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
    s.steppingTop = nullptr;
}

} // namespace Zarn::Tasks
