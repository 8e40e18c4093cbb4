#pragma once
// The builder of a coroutine that returns a CTask: the coroutine's promise. The coroutine
// frame is the body; its box resumes it one step at a time and destroys it when the task's
// object is reset. Frames come from per-size free lists.
#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "Engine/Core/AsyncOperation.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineExtensions.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

namespace Engine::Packages {
class PackageOperation;
} // namespace Engine::Packages

namespace Zarn::Tasks::Internal {

// Owns one coroutine frame; MoveNext runs it to its next suspension.
class CoroutineBody {
public:
    CoroutineBody() = default;
    explicit CoroutineBody(std::coroutine_handle<> handle) : handle_(handle) {}
    CoroutineBody(CoroutineBody&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    CoroutineBody& operator=(CoroutineBody&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~CoroutineBody() { Destroy(); }

    void MoveNext()
    {
        // A frame that has reached its end is never resumed again.
        if (handle_ && !handle_.done())
            handle_.resume();
    }

private:
    void Destroy()
    {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }

    std::coroutine_handle<> handle_;
};

class PromiseBase {
public:
    static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { FramePool::Free(block, size); }

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }

    void unhandled_exception()
    {
        // Every exception that leaves the body's own code goes to SetException.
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
    CTask<void> await_transform(IResumer<>& resumer) { return RoutineExtensions::GetAwaiter(resumer); }
    template <class U>
    CTask<U> await_transform(IResumer<U>& resumer) { return RoutineExtensions::GetAwaiter(resumer); }
    template <std::derived_from<Engine::AsyncOperation> Op>
    CTask<void> await_transform(std::shared_ptr<Op> operation)
    {
        std::shared_ptr<Engine::AsyncOperation> op(std::move(operation));
        // Package operations are polled once per frame; only engine operations wake their
        // waiter from inside the completed event.
        if constexpr (std::is_base_of_v<Engine::Packages::PackageOperation, Op>) {
            CTask<void> task = RoutineBase::WaitForAssetBundleLoadOperation(std::move(op));
            task.Start();
            return task;
        } else {
            return RoutineExtensions::GetAwaiter(std::move(op));
        }
    }
    template <std::derived_from<Engine::CustomYieldInstruction> Y>
    CTask<void> await_transform(std::shared_ptr<Y> instruction)
    {
        return RoutineExtensions::GetAwaiter(std::shared_ptr<Engine::CustomYieldInstruction>(std::move(instruction)));
    }

    // The awaiting protocol's step 6: the awaited routine's continuation is this task's Step.
    void AwaitOnCompleted(RoutineBase& awaited)
    {
        if (Owns())
            awaited.onFinish.SetDirect(&RoutineBase::StepIfAlive, routine, routine->id);
    }

protected:
    template <class T>
    void Bind(TaskRoutine<T>* task, std::coroutine_handle<> handle)
    {
        routine = task;
        box = task->StartBody(CoroutineBody(handle));
    }

    // The body still belongs to its task's use: the object may have been reset and reused
    // while this frame ran, and then nothing of the new use may be touched.
    bool Owns() const { return routine->stateMachine == box; }

    RoutineBase* routine = nullptr;
    RoutineBase::IStateMachineRef* box = nullptr;
};

template <class T>
class CTaskBuilder : public PromiseBase {
public:
    CTask<T> get_return_object()
    {
        auto* task = RoutineBase::Get<TaskRoutine<T>>(false);
        Bind(task, std::coroutine_handle<CTaskBuilder>::from_promise(*this));
        return CTask<T>(task);
    }

    template <class U = T>
        requires std::is_convertible_v<U, T>
    void return_value(U&& value)
    {
        if (Owns())
            static_cast<TaskRoutine<T>*>(routine)->SetResult(std::forward<U>(value));
    }
};

template <>
class CTaskBuilder<void> : public PromiseBase {
public:
    CTask<void> get_return_object()
    {
        auto* task = RoutineBase::Get<TaskRoutine<void>>(false);
        Bind(task, std::coroutine_handle<CTaskBuilder>::from_promise(*this));
        return CTask<void>(task);
    }

    void return_void()
    {
        if (Owns())
            static_cast<TaskRoutine<void>*>(routine)->SetResult();
    }
};

} // namespace Zarn::Tasks::Internal
