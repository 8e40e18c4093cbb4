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

// What the pooled resumers of every result type share: the binding to one waiting task (the
// task and the id of its use), and a Resume that came early, remembered with its result.
template <class T>
class ResumerBinding : public IResumer<T> {
public:
    TaskRoutine<T>* routine = nullptr;
    uint64_t id = 0;

    bool WasResumed() const { return wasResumed; }

    void Reset() override
    {
        Unbind();
        result.Clear();
    }

    void Bind(TaskRoutine<T>* task)
    {
        routine = task;
        id = task->Id();
        if (!wasResumed)
            return;
        task->SetResultFrom(result);
        Unbind();
    }

protected:
    explicit ResumerBinding(Resumer<T>* self) { this->pooled = self; }

    // Resume, with the result (nothing for a resumer without one).
    template <class... V>
    void Deliver(V&&... value)
    {
        // A resume for a use that was given back must not carry over to the next user.
        if (this->IsIdleInPool())
            return;
        if (!routine) {
            result.Store(std::forward<V>(value)...);
            wasResumed = true;
            return;
        }
        if (id != routine->Id())
            return;
        TaskRoutine<T>* task = routine;
        Unbind();
        task->SetResult(std::forward<V>(value)...);
        // The waiting body goes on inside this call; it may release this resumer.
        task->Step();
    }

private:
    void Unbind()
    {
        routine = nullptr;
        id = 0;
        wasResumed = false;
    }

    ResultStorage<T> result;
    bool wasResumed = false;
};

template <class T = void>
class Resumer final : public ResumerBinding<T> {
public:
    Resumer() : ResumerBinding<T>(this) {}
    void Resume(T value) override { this->Deliver(std::move(value)); }
};

// Resume takes no value here: the member the language makes differ.
template <>
class Resumer<void> final : public ResumerBinding<void> {
public:
    Resumer() : ResumerBinding<void>(this) {}
    void Resume() override { Deliver(); }
};

// Awaiting a resumer: binds it to a new yield task of the current routine, which is finished
// at once if the resumer was resumed before. Only pooled resumers can be awaited.
template <class T>
[[gnu::always_inline]] inline TaskRoutine<T>* AwaitResumer(IResumer<T>& resumer)
{
    Resumer<T>* pooled = resumer.AsPooled();
    if (!pooled)
        throw std::invalid_argument("Only a resumer from GetResumer can be awaited");
    auto* task = RoutineNode::Get<TaskRoutine<T>>(true);
    pooled->Bind(task);
    return task;
}

} // namespace Zarn::Tasks::Internal
