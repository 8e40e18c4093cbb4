#pragma once
// The pooled object behind a task: a routine with a result. TaskRoutine<void> stands for the
// task without a result, the only kind a routine manager takes as a root.
#include <exception>
#include <functional>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks::Internal {

template <class T>
class TaskRoutine final : public RoutineNode {
public:
    TaskRoutine() = default;

    void SetResult(T value)
    {
        result = std::move(value);
        MarkFinished();
    }
    const T& GetResult() const { return result; }

    template <class Body>
    IStateMachineRef* StartBody(Body&& body) { return SetBody(BoxBody(std::forward<Body>(body))); }

protected:
    void Reset() override
    {
        result = T{};
        RoutineNode::Reset();
    }

private:
    T result{};
};

template <>
class TaskRoutine<void> final : public RoutineNode {
public:
    TaskRoutine() = default;

    void SetResult() { MarkFinished(); }
    void GetResult() const {}

    template <class Body>
    IStateMachineRef* StartBody(Body&& body) { return SetBody(BoxBody(std::forward<Body>(body))); }

    // Makes the task a root of a manager.
    void SetManager(RoutineManager* newManager, std::function<void(std::exception_ptr)> stopCallback)
    {
        BecomeRoot(newManager, std::move(stopCallback));
    }
};

} // namespace Zarn::Tasks::Internal
