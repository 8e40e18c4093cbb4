#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Log.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn::Tasks {

// Process-wide state lives on the heap and is never destroyed: routines may still be
// released while static objects are torn down at exit.
RoutineBase::Shared& RoutineBase::shared()
{
    static Shared* state = new Shared;
    return *state;
}

void RoutineBase::ThrowDead() { throw std::runtime_error("Routine is dead!"); }

RoutineBase* RoutineBase::Current()
{
    auto& stack = steppingStack();
    return stack.empty() ? nullptr : stack.back().routine;
}

void RoutineBase::Start()
{
    if (!manager)
        throw std::runtime_error("Routine is not associated with a manager!");
    if (state != State::NotStarted)
        return;
    Step();
}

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
    // Children live only until their parent's next step. A dead child has nothing left to
    // stop: its subtree is gone, and it never runs a callback again.
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->id != 0)
            children[i]->Stop();
    uint64_t stepId = id;
    RunBody();
    if (id != stepId)
        return;
    ReleaseDeadChildren();
    if (state != State::Finished)
        return;
    Finish();
}

void RoutineBase::RunBody()
{
    struct Scope {
        IStateMachineRef* box;
        ~Scope()
        {
            steppingStack().pop_back();
            box->running = false;
            if (box->releasePending) {
                box->releasePending = false;
                ReleaseBox(box);
            }
        }
    };
    IStateMachineRef* box = stateMachine;
    steppingStack().push_back({this, id});
    box->running = true;
    Scope scope{box};
    box->MoveNext();
}

void RoutineBase::ReleaseDeadChildren()
{
    for (size_t i = 0; i < children.size();) {
        RoutineBase* child = children[i];
        if (child->id != 0) {
            ++i;
            continue;
        }
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        child->parent = nullptr;  // already out of the list
        Release(child);
    }
}

void RoutineBase::Finish()
{
    Continuation continuation = onFinish.Take();
    Stop(nullptr);
    if (continuation)
        continuation();
}

void RoutineBase::Stop(std::exception_ptr error)
{
    id = 0;
    ReleaseChildren();
    onFinish.Clear();
    if (!onStop)
        return;
    // Taken before the call, so a callback that stops the same root does not run again.
    std::function<void(std::exception_ptr)> callback = std::move(onStop);
    onStop = nullptr;
    callback(error);
}

void RoutineBase::ReleaseChildren()
{
    if (children.empty())
        return;
    // Releasing runs callbacks that may touch this list: walk it by index, and detach each
    // child before its release so that it does not look for itself in the list.
    for (size_t i = 0; i < children.size(); ++i) {
        RoutineBase* child = children[i];
        child->parent = nullptr;
        Release(child);
    }
    children.clear();
}

void RoutineBase::Reset()
{
    Stop(nullptr);
    state = State::NotStarted;
    SetBody(nullptr);
    // Released by someone other than its parent (a holder calling Release): leave the
    // parent's list too, or the parent would later release a new use of this object.
    SetParent(nullptr);
    manager = nullptr;
}

RoutineBase::IStateMachineRef* RoutineBase::SetBody(IStateMachineRef* box)
{
    IStateMachineRef* old = stateMachine;
    stateMachine = box;
    if (!old || old == box)
        return box;
    if (old->running)
        old->releasePending = true;
    else
        ReleaseBox(old);
    return box;
}

void RoutineBase::ReleaseBox(IStateMachineRef* box)
{
    box->Clear();
    stateMachinePool().Release(box);
}

void RoutineBase::Release(RoutineBase* routine)
{
    if (!routine || routine->IsIdleInPool())
        return;
    routine->Reset();
    pool().Release(routine);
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
