#pragma once
// The pooled resumers. A Resume that comes before anybody waits is remembered, so the order
// of the callback and the await does not matter; a Resume for a waiter that is gone (its id
// no longer matches), or on a resumer back in its pool, does nothing.
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/IResumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Zarn::Tasks::Internal {

template <class T = void>
class Resumer final : public IResumer<T> {
public:
    TaskRoutine<T>* routine = nullptr;
    uint64_t id = 0;
    T result{};

    bool WasResumed() const { return wasResumed; }
    Resumer* AsPooled() override { return this; }

    void Resume(T value) override
    {
        // A resume for a use that was given back must not carry over to the next user.
        if (this->IsIdleInPool())
            return;
        if (!routine) {
            result = std::move(value);
            wasResumed = true;
            return;
        }
        if (id != routine->Id())
            return;
        TaskRoutine<T>* task = routine;
        Unbind();
        task->SetResult(std::move(value));
        // The waiting body goes on inside this call; it may release this resumer.
        task->Step();
    }

    void Reset() override
    {
        Unbind();
        result = T{};
    }

    void Bind(TaskRoutine<T>* task)
    {
        routine = task;
        id = task->Id();
        if (!wasResumed)
            return;
        task->SetResult(std::move(result));
        result = T{};
        Unbind();
    }

private:
    void Unbind()
    {
        routine = nullptr;
        id = 0;
        wasResumed = false;
    }

    bool wasResumed = false;
};

template <>
class Resumer<void> final : public IResumer<void> {
public:
    TaskRoutine<void>* routine = nullptr;
    uint64_t id = 0;

    bool WasResumed() const { return wasResumed; }
    Resumer* AsPooled() override { return this; }

    void Resume() override
    {
        if (IsIdleInPool())
            return;
        if (!routine) {
            wasResumed = true;
            return;
        }
        if (id != routine->Id())
            return;
        TaskRoutine<void>* task = routine;
        Unbind();
        task->Step();
    }

    void Reset() override { Unbind(); }

    void Bind(TaskRoutine<void>* task)
    {
        routine = task;
        id = task->Id();
        if (!wasResumed)
            return;
        task->SetResult();
        Unbind();
    }

private:
    void Unbind()
    {
        routine = nullptr;
        id = 0;
        wasResumed = false;
    }

    bool wasResumed = false;
};

// Awaiting a resumer: binds it to a new yield task of the current routine, which is finished
// at once if the resumer was resumed before. Only pooled resumers can be awaited.
template <class T>
TaskRoutine<T>* AwaitResumer(IResumer<T>& resumer)
{
    Resumer<T>* pooled = resumer.AsPooled();
    if (!pooled)
        throw std::invalid_argument("Only a resumer from GetResumer can be awaited");
    auto* task = RoutineNode::Get<TaskRoutine<T>>(true);
    pooled->Bind(task);
    return task;
}

} // namespace Zarn::Tasks::Internal
