#pragma once
// The builder of a coroutine that returns a CTask: the coroutine's promise. The coroutine
// frame is the task's body, and holds the body's box: the box resumes the frame one step at a
// time and destroys it when the task's object is reset. Frames come from the body pool's
// per-size free lists.
//
// The task type is only named here, never needed whole: every use of it sits in a template
// that is instantiated where CTask.h, which includes this header, is complete.
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "Engine/Core/AsyncOperation.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Resumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Engine::Packages {
class PackageOperation;
} // namespace Engine::Packages

namespace Zarn::Tasks {
template <class T>
class CTask;
} // namespace Zarn::Tasks

namespace Zarn::Tasks::Internal {

class PromiseBase {
public:
    static void* operator new(std::size_t size) { return RoutineNode::Shared().stateMachinePool.TakeFrame(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        RoutineNode::Shared().stateMachinePool.GiveBackFrame(block, size);
    }

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }

    void unhandled_exception()
    {
        // Every exception that leaves the body's own code stops the tree from its root.
        if (Owns())
            routine->OnException(std::current_exception());
    }

    // What a body may await. Anything else would resume the frame outside its task's Step.
    template <class U>
    CTask<U> await_transform(CTask<U> task)
    {
        task.GetAwaiter();
        return task;
    }
    template <class U>
    [[gnu::always_inline]] CTask<U> await_transform(IResumer<U>& resumer)
    {
        return CTask<U>(AwaitResumer(resumer));
    }
    template <std::derived_from<Engine::AsyncOperation> Op>
    auto await_transform(std::shared_ptr<Op> operation)
    {
        // Package operations are polled once per frame; only engine operations wake their
        // waiter from inside the completed event.
        if constexpr (std::is_base_of_v<Engine::Packages::PackageOperation, Op>)
            return AwaitPackageOperation(std::move(operation));
        else
            return AwaitEngineOperation(std::move(operation));
    }
    template <std::derived_from<Engine::CustomYieldInstruction> Y>
    auto await_transform(std::shared_ptr<Y> instruction)
    {
        return AwaitInstruction(std::move(instruction));
    }

    // The body suspends on a task that has not finished: when that task finishes, its
    // continuation steps this body's task again, if it is still the same use.
    void AwaitOnCompleted(RoutineBase& awaited)
    {
        if (Owns())
            RoutineNode::Of(&awaited)->ContinueWith(&RoutineNode::StepIfAlive, routine, routine->Id());
    }

protected:
    template <class T>
    void Bind(TaskRoutine<T>* task, std::coroutine_handle<> handle)
    {
        routine = task;
        body.Attach(handle);
        task->SetFirstBody(&body);
    }

    // The body still belongs to its task's use: the object may have been reset and reused
    // while this frame ran, and then nothing of the new use may be touched.
    bool Owns() const { return routine->Body() == &body; }

    // Set by get_return_object, the first thing a coroutine does with its promise.
    RoutineNode* routine;
    FrameBody body;

private:
    // The waits behind awaiting an operation or an instruction, each started.
    static CTask<void> AwaitPackageOperation(std::shared_ptr<Engine::AsyncOperation> operation);
    static CTask<void> AwaitEngineOperation(std::shared_ptr<Engine::AsyncOperation> operation);
    static CTask<void> AwaitInstruction(std::shared_ptr<Engine::CustomYieldInstruction> instruction);
};

template <class T>
class CTaskBuilder;

// What the builders of every result type share: the task they make, and the body they hand it.
template <class T>
class TaskPromise : public PromiseBase {
public:
    [[gnu::always_inline]] CTask<T> get_return_object()
    {
        auto* task = RoutineNode::Get<TaskRoutine<T>>(false);
        auto& builder = static_cast<CTaskBuilder<T>&>(*this);
        Bind(task, std::coroutine_handle<CTaskBuilder<T>>::from_promise(builder));
        return CTask<T>(task);
    }

protected:
    TaskRoutine<T>* Task() const { return static_cast<TaskRoutine<T>*>(routine); }
};

template <class T>
class CTaskBuilder final : public TaskPromise<T> {
public:
    template <class U = T>
        requires std::is_convertible_v<U, T>
    void return_value(U&& value)
    {
        if (this->Owns())
            this->Task()->SetResult(std::forward<U>(value));
    }
};

// A body without a result returns nothing: the one member the language makes differ.
template <>
class CTaskBuilder<void> final : public TaskPromise<void> {
public:
    void return_void()
    {
        if (Owns())
            Task()->SetResult();
    }
};

} // namespace Zarn::Tasks::Internal
