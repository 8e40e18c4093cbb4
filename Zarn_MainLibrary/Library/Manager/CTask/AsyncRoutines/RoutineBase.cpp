#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Log.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn::Tasks {

// Process-wide state lives on the heap and is never destroyed: routines may still be
// released while static objects are torn down at exit.
uint64_t& RoutineBase::nextId()
{
    static uint64_t* next = new uint64_t(1);
    return *next;
}

std::vector<RoutineBase::Frame>& RoutineBase::steppingStack()
{
    static auto* stack = new std::vector<Frame>;
    return *stack;
}

Internal::TypedPool<RoutineBase::IStateMachineRef>& RoutineBase::stateMachinePool()
{
    static auto* p = new Internal::TypedPool<IStateMachineRef>;
    return *p;
}

Internal::TypedPool<RoutineBase>& RoutineBase::pool()
{
    static auto* p = new Internal::TypedPool<RoutineBase>;
    return *p;
}

Internal::TypedPool<IResumerBase>& RoutineBase::resumerPool()
{
    static auto* p = new Internal::TypedPool<IResumerBase>;
    return *p;
}

RoutineBase* RoutineBase::Current()
{
    auto& stack = steppingStack();
    return stack.empty() ? nullptr : stack.back().routine;
}

RoutineBase* RoutineBase::CurrentForNew()
{
    auto& stack = steppingStack();
    if (stack.empty())
        return nullptr;
    // A body whose routine was stopped, or released and reused, while it runs is dead too.
    const Frame& top = stack.back();
    if (top.routine->id == 0 || top.routine->id != top.id)
        throw std::runtime_error("Routine is dead!");
    return top.routine;
}

void RoutineBase::Setup(bool yield, RoutineBase* newParent)
{
    id = nextId()++;
    onFinish = nullptr;
    onStop = nullptr;
    SetParent(newParent);
    state = yield ? State::Running : State::NotStarted;
}

void RoutineBase::SetParent(RoutineBase* newParent)
{
    if (newParent == parent)
        return;
    if (parent) {
        auto& list = parent->children;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            list.erase(it);
    }
    parent = newParent;
    if (!parent) {
        manager = nullptr;
        return;
    }
    manager = parent->manager;
    parent->children.push_back(this);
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
    // Children live only until their parent's next step.
    for (size_t i = 0; i < children.size(); ++i)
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
        Release(child);
    }
}

void RoutineBase::Finish()
{
    std::function<void()> continuation = std::move(onFinish);
    onFinish = nullptr;
    Stop(nullptr);
    if (continuation)
        continuation();
}

void RoutineBase::Stop(std::exception_ptr error)
{
    id = 0;
    ReleaseChildren();
    onFinish = nullptr;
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
    // Releasing runs callbacks that may touch this list; walk a detached copy of it and keep
    // the capacity for the next use.
    std::vector<RoutineBase*> released;
    released.swap(children);
    for (RoutineBase* child : released)
        Release(child);
    released.clear();
    if (children.empty())
        children.swap(released);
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

std::function<void()> RoutineBase::StepOf(RoutineBase* routine)
{
    // Object and id: a completion that arrives after this use ended steps nothing.
    return [routine, id = routine->id] {
        if (routine->id == id)
            routine->Step();
    };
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
