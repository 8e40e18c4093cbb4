#pragma once
// The pooled object behind a task: a routine with a result, or with none for T = void. Only a
// task without a result can be a root of a routine manager.
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/ResultStorage.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks::Internal {

// Results whose default value has all bits 0 and that fit the node's own word.
template <class T>
constexpr bool IsKeptInNode()
{
    if constexpr (std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>)
        return sizeof(T) <= sizeof(uint64_t);
    else
        return false;
}
template <class T>
inline constexpr bool KeptInNode = IsKeptInNode<T>();

template <class T>
class TaskRoutine final : public RoutineNode {
    static constexpr bool InNode = KeptInNode<T>;

public:
    TaskRoutine() : RoutineNode(!std::is_void_v<T> && !InNode) {}

    // Stores the result (nothing for a task without one) and marks the task finished.
    template <class... V>
    void SetResult(V&&... value)
    {
        if constexpr (InNode)
            StoreInNode(T(std::forward<V>(value)...));
        else
            result.Store(std::forward<V>(value)...);
        MarkFinished();
    }
    // The same with a result kept elsewhere, which is left with the default.
    void SetResultFrom(ResultStorage<T>& from)
    {
        if constexpr (InNode)
            StoreInNode(from.Take());
        else
            from.MoveTo(result);
        MarkFinished();
    }
    decltype(auto) GetResult() const
    {
        if constexpr (InNode) {
            T value;
            std::memcpy(&value, &smallResult, sizeof(T));
            return value;
        } else {
            return result.Get();
        }
    }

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
    template <class U>
    void StoreInNode(const U& value)
    {
        std::memcpy(&smallResult, &value, sizeof(U));
    }

    ResultStorage<std::conditional_t<InNode, void, T>> result;
};

} // namespace Zarn::Tasks::Internal
