#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn::Tasks {

// Process-wide state lives on the heap and is never destroyed: routines may still be
// released while static objects are torn down at exit.
RoutineBase::Shared* RoutineBase::sharedState = nullptr;

RoutineBase::Shared& RoutineBase::MakeShared()
{
    static Shared* state = new Shared;
    sharedState = state;
    return *state;
}

void RoutineBase::ThrowDead() { throw std::runtime_error("Routine is dead!"); }

RoutineBase* RoutineBase::Current()
{
    auto& stack = steppingStack();
    return stack.empty() ? nullptr : stack.back().routine;
}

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
    if (!stateMachine) {
        ReleaseChildren();
        state = State::Finished;
        Finish();
        return;
    }
    StopChildren();
    uint64_t stepId = id;
    RunBody();
    if (id != stepId)
        return;
    ReleaseDeadChildren();
    if (state != State::Finished)
        return;
    Finish();
}

[[gnu::always_inline]] inline void RoutineBase::RunBody()
{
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
    std::vector<Frame>& stack = steppingStack();
    stack.push_back({this, id});
    box->running = true;
    Scope scope{stack, box};
    box->MoveNext();
}

std::vector<RoutineBase*> RoutineBase::Children() const
{
    std::vector<RoutineBase*> list;
    for (RoutineBase* child = firstChild; child; child = child->nextSibling)
        list.push_back(child);
    return list;
}

// Children live only until their parent's next step. A dead child has nothing left to stop:
// its subtree is gone, and it never runs a callback again. Stopping runs callbacks that may
// change the list: the walk goes on after the child it stopped while that child is still
// in the list, and starts over otherwise (stopped children are passed over).
[[gnu::always_inline]] inline void RoutineBase::StopChildren()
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
[[gnu::always_inline]] inline void RoutineBase::ReleaseDeadChildren()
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

[[gnu::always_inline]] inline void RoutineBase::Finish()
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
[[gnu::noinline]] void RoutineBase::StopLiveChild(RoutineBase* child) { child->Stop(); }

[[gnu::noinline]] void RoutineBase::FinishWithCallback()
{
    Continuation continuation = onFinish.Take();
    Stop();
    if (continuation)
        continuation();
}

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
    while (RoutineBase* child = firstChild) {
        UnlinkChild(child);
        child->parent = nullptr;
        Release(child);
    }
}

void RoutineBase::OnException(std::exception_ptr error)
{
    RoutineBase* root = this;
    while (root->parent)
        root = root->parent;
    root->Stop(error);
}

void RoutineBase::StepIfAlive(RoutineBase* routine, uint64_t useId)
{
    // Object and id: a completion that arrives after this use ended steps nothing.
    if (routine->id == useId)
        routine->Step();
}

void RoutineBase::ClearPools()
{
    stateMachinePool().Clear();
    pool().Clear();
    resumerPool().Clear();
}

void RoutineBase::Report()
{
    Engine::Log::Info(fmt::format("stateMachinePool = {}", stateMachinePool().Report()));
    Engine::Log::Info(fmt::format("pool = {}", pool().Report()));
    Engine::Log::Info(fmt::format("resumerPool = {}", resumerPool().Report()));
}

void RoutineBase::ResetForTests()
{
    stateMachinePool().ResetForTests();
    pool().ResetForTests();
    resumerPool().ResetForTests();
    steppingStack().clear();
}

} // namespace Zarn::Tasks
