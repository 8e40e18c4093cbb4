#pragma once
// The pooled object behind a task: a routine with a result, or with none for T = void. Only a
// task without a result can be a root of a routine manager.
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/ResultStorage.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks::Internal {

template <class T>
class TaskRoutine final : public RoutineNode {
public:
    TaskRoutine() : RoutineNode(!std::is_void_v<T>) {}

    // Stores the result (nothing for a task without one) and marks the task finished.
    template <class... V>
    void SetResult(V&&... value)
    {
        result.Store(std::forward<V>(value)...);
        MarkFinished();
    }
    // The same with a result kept elsewhere, which is left with the default.
    void SetResultFrom(ResultStorage<T>& from)
    {
        from.MoveTo(result);
        MarkFinished();
    }
    decltype(auto) GetResult() const { return result.Get(); }

    template <class Body>
    IStateMachineRef* StartBody(Body&& body)
    {
        return SetBody(BoxBody(std::forward<Body>(body)));
    }

    // Makes the task a root of a manager.
    void SetManager(RoutineManager* newManager, std::function<void(std::exception_ptr)> stopCallback)
        requires std::is_void_v<T>
    {
        BecomeRoot(newManager, std::move(stopCallback));
    }

protected:
    void Reset() override
    {
        result.Clear();
        RoutineNode::Reset();
    }
    void ClearResult() override { result.Clear(); }

private:
    ResultStorage<T> result;
};

} // namespace Zarn::Tasks::Internal
