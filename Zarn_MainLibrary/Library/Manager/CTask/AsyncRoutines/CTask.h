#pragma once
// CTask: the framework's task. Asynchronous methods are coroutines returning CTask<> or
// CTask<T>. A CTask is a reference to a pooled task object, as a class reference is in a
// managed language: copies name the same task. The task is at once what the method returns,
// what the caller awaits and the builder that drives the body; the explicit builder
// operations let a hand-written body drive a task as well.
//
// When it runs: tasks are cold. Calling the method only makes the task and keeps its body;
// the body runs when the task is awaited or run as a root of a routine manager, and then only
// inside steps on the main thread, one per resumption.
//
// Known limitation: a task made in one step lives only until its maker's next step. A task
// that is made, not awaited in the same step, and awaited later is already dead by then, and
// that await never ends. Await a task where it is made, or run it as a root.
#include <cstdint>
#include <coroutine>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/CTaskBuilder.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineBaseTemplates.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Zarn::Tasks {

template <class T = void>
class CTask {
public:
    using promise_type = Internal::CTaskBuilder<T>;
    using Object = Internal::TaskRoutine<T>;
    using State = RoutineBase::State;

    CTask() = default;
    explicit CTask(Object* object) : routine(object) {}

    // Builder: a pooled task, not started, child of the current routine.
    static CTask Create() { return CTask(Internal::RoutineNode::Get<Object>(false)); }
    // Builder: keeps its own copy of the body (any type with MoveNext) in a pooled box; does
    // not run it.
    template <class Body>
    void Start(Body&& body) { Checked().StartBody(std::forward<Body>(body)); }
    template <class Machine>
    void SetStateMachine(Machine&) {}
    // Builder: the awaited thing's continuation becomes this task's Step.
    template <class Awaiter, class Body>
    void AwaitOnCompleted(Awaiter& awaiter, Body&) { awaiter.OnCompleted(Internal::RoutineNode::StepOf(&Checked())); }
    template <class Awaiter, class Body>
    void AwaitUnsafeOnCompleted(Awaiter& awaiter, Body& body) { AwaitOnCompleted(awaiter, body); }
    void SetResult() requires std::is_void_v<T> { Checked().SetResult(); }
    template <class U = T>
        requires(!std::is_void_v<T> && std::is_convertible_v<U, T>)
    void SetResult(U&& result) { Checked().SetResult(std::forward<U>(result)); }
    void SetException(std::exception_ptr error) { Checked().OnException(std::move(error)); }
    CTask Task() const { return *this; }

    // Awaiter: starts the task (its first step runs here) and is its own awaiter.
    CTask& GetAwaiter()
    {
        Checked().Start();
        return *this;
    }
    bool IsCompleted() const { return Checked().IsCompleted(); }
    decltype(auto) GetResult() const
    {
        if constexpr (std::is_void_v<T>)
            return;
        else
            return T(Checked().GetResult());
    }
    void OnCompleted(Continuation continuation) { Checked().OnCompleted(std::move(continuation)); }

    // Routine.
    uint64_t Id() const { return Checked().Id(); }
    bool IsDead() const { return Checked().IsDead(); }
    State GetState() const { return Checked().GetState(); }
    void Start() { Checked().Start(); }
    void Step() { Checked().Step(); }
    void Stop() { Checked().Stop(); }
    void Trace(int32_t frame) { Checked().Trace(frame); }
    void SetManager(RoutineManager* manager, std::function<void(std::exception_ptr)> onStop)
        requires std::is_void_v<T>
    {
        Checked().SetManager(manager, std::move(onStop));
    }

    // The pooled object this task names, or none.
    Object* Routine() const { return routine; }
    explicit operator bool() const { return routine != nullptr; }
    bool operator==(const CTask& other) const { return routine == other.routine; }

    // The coroutine side of awaiting. Every resumption goes through the awaiting task's Step,
    // so suspension never hands control to the awaited frame directly. A body awaits only what
    // its builder's await_transform hands back, which always names a task: no checks here.
    bool await_ready() const { return routine->IsCompleted(); }
    template <class P>
    [[gnu::always_inline]] void await_suspend(std::coroutine_handle<P> handle)
    {
        handle.promise().AwaitOnCompleted(*routine);
    }
    decltype(auto) await_resume() const
    {
        if constexpr (std::is_void_v<T>)
            return;
        else
            return T(routine->GetResult());
    }

private:
    // The object, or an error for a CTask that names no task (one made with no arguments).
    Object& Checked() const
    {
        if (!routine)
            throw std::logic_error("CTask: no task");
        return *routine;
    }

    Object* routine = nullptr;
};

} // namespace Zarn::Tasks
