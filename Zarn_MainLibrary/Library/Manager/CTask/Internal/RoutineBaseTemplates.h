#pragma once
// The template members of RoutineBase. They make and return tasks, so they are defined with
// the task type: CTask.h includes this header.
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Combinators.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Resumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Zarn::Tasks {

namespace Internal {

template <class T>
CTask<T> WaitForResumerBody(IResumer<T>* resumer)
{
    if constexpr (std::is_void_v<T>)
        co_await *resumer;
    else
        co_return co_await *resumer;
}

} // namespace Internal

template <class T>
    requires(!std::is_void_v<T>)
CTask<std::vector<T>> RoutineBase::WaitForAll(std::span<const CTask<T>> tasks)
{
    using P = Internal::TaskRoutine<std::vector<T>>;
    return CTask<std::vector<T>>(Internal::Combine<Internal::Until::All, P, &Internal::StepAllResults<T>>(tasks));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<std::vector<T>> RoutineBase::WaitForAll(std::initializer_list<CTask<T>> tasks)
{
    return WaitForAll(std::span<const CTask<T>>(tasks.begin(), tasks.size()));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<std::vector<T>> RoutineBase::WaitForAll(const std::vector<CTask<T>>& tasks)
{
    return WaitForAll(std::span<const CTask<T>>(tasks));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<T> RoutineBase::WaitForAny(std::span<const CTask<T>> tasks)
{
    using P = Internal::TaskRoutine<T>;
    return CTask<T>(Internal::Combine<Internal::Until::First, P, &Internal::StepAny<T>>(tasks));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<T> RoutineBase::WaitForAny(std::initializer_list<CTask<T>> tasks)
{
    return WaitForAny(std::span<const CTask<T>>(tasks.begin(), tasks.size()));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<T> RoutineBase::WaitForAny(const std::vector<CTask<T>>& tasks)
{
    return WaitForAny(std::span<const CTask<T>>(tasks));
}

template <class T>
CTask<T> RoutineBase::Continue(T result)
{
    auto* task = Internal::RoutineNode::Get<Internal::TaskRoutine<T>>(false);
    task->SetResult(std::move(result));
    return CTask<T>(task);
}

template <class T>
IResumer<T>& RoutineBase::GetResumer()
{
    return *Internal::RoutineNode::Shared().resumerPool.template Get<Internal::Resumer<T>>();
}

template <class T>
void RoutineBase::ReleaseResumer(IResumer<T>& resumer)
{
    if (resumer.IsIdleInPool())
        return;
    resumer.Reset();
    Internal::RoutineNode::Shared().resumerPool.Release(&resumer);
}

template <class T>
CTask<T> RoutineBase::WaitForResumer(IResumer<T>& resumer)
{
    return Internal::WaitForResumerBody<T>(&resumer);
}

} // namespace Zarn::Tasks
