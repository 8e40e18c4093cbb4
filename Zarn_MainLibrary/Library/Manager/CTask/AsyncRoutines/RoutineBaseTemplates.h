/*
 * Builds typed tasks on pooled routine objects and completes them. A combinator checks its list,
 * takes a parent p from the pool, adopts and starts the given routines, and registers a step
 * function on those still running; that step gathers the children's results into p and then steps
 * p. The id read right after Get names one use of p, and comparing it later shows whether p was
 * reset or reused meanwhile. The typed WaitForAll and WaitForAny overloads all end in their span
 * form, while the resumer functions let outside code finish a waiting task.
 */
#pragma once
// The template members of RoutineBase and RoutineExtensions; included by CTask.h.
#include <stdexcept>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineExtensions.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Resumer.h"

namespace Zarn::Tasks {

template <class T>
[[gnu::always_inline]] inline T* RoutineBase::Get(bool yield)
{
    Shared& state = shared();
    RoutineBase* newParent = CurrentForNew(state);
    T* routine = state.pool.template Get<T>();
    // The id comes from one shared counter, so a recycled object carries a different id in each
    // use; the checks for a stale p in the combinators rest on that.
    routine->Setup(yield, newParent, state.nextId++);
    return routine;
}

namespace Internal {

inline RoutineBase* ToRoutine(const RoutineRef& ref) { return ref.get(); }
template <class U>
RoutineBase* ToRoutine(const CTask<U>& task) { return task.routine(); }

// Runs before a combinator takes or adopts anything, so a throw from here leaves the given
// routines as they were. With no current routine the parent walk is skipped.
template <class Range>
void CheckRoutines(const Range& routines, const RoutineBase* current)
{
    size_t index = 0;
    for (const auto& r : routines) {
        const RoutineBase* routine = ToRoutine(r);
        if (!routine)
            throw std::invalid_argument("A combinator was given no task");
        // One routine is one child: a second mention would make the results shorter than
        // the list given.
        size_t earlier = 0;
        // Compares only with the entries before this one: for {a, b, a} the third entry has index
        // 2, is held against entries 0 and 1, and throws on entry 0.
        for (const auto& e : routines) {
            if (earlier++ == index)
                break;
            if (ToRoutine(e) == routine)
                throw std::invalid_argument("A combinator was given the same task twice");
        }
        ++index;
        // Adopting a routine that runs the combinator would close a loop of parents, and a
        // failure in that tree would then look for its root for ever.
        for (const RoutineBase* up = current; up; up = up->Parent())
            if (up == routine)
                throw std::invalid_argument("A combinator cannot wait for a routine that is running it");
    }
}

// The coroutine frame keeps only the pointer, so the resumer must stay valid until the await is
// over.
template <class T>
CTask<T> WaitForResumerBody(IResumer<T>* resumer)
{
    if constexpr (std::is_void_v<T>)
        co_await *resumer;
    else
        co_return co_await *resumer;
}

} // namespace Internal

template <class P, auto StepFn, class Range>
P* RoutineBase::CombineAll(const Range& routines)
{
    Internal::CheckRoutines(routines, Current());
    P* p = Get<P>(true);
    uint64_t pid = p->id;
    bool all = true;
    try {
        for (const auto& item : routines) {
            RoutineBase* r = Internal::ToRoutine(item);
            // Adopted before it starts, so that a failure in its first step finds p and the tree
            // above it.
            r->SetParent(p);
            r->Start();
            // The first step may fail and tear down the tree with p in it. The object may then
            // already serve another use, so nothing of it is touched and no more routines are
            // started.
            if (p->id != pid)
                return p;
            if (r->state == State::Finished)
                continue;
            r->onFinish.SetDirect(&CombinatorStep<P, StepFn>, p, pid);
            all = false;
        }
    } catch (...) {
        // A routine that cannot start (no manager): nobody will ever hold the combined
        // routine, so give it and the children it adopted back now.
        Release(p);
        throw;
    }
    // No continuation will come if every routine finished at once or the list is empty, so the
    // step runs here. If only a of {a, b} finished at once, all is false and the continuation on b
    // steps p later.
    if (all)
        StepFn(p);
    return p;
}

template <class P, auto StepFn, class Range>
P* RoutineBase::CombineAny(const Range& routines)
{
    Internal::CheckRoutines(routines, Current());
    P* p = Get<P>(true);
    uint64_t pid = p->id;
    bool done = false;
    try {
        for (const auto& item : routines) {
            RoutineBase* r = Internal::ToRoutine(item);
            r->SetParent(p);
            // Later routines are still adopted, so they are released along with p, but they are
            // not started. For {a, b, c} with b finishing at once, a is running, c never runs, and
            // p is stepped after the loop.
            if (done)
                continue;
            r->Start();
            if (p->id != pid)
                return p;
            if (r->state == State::Finished) {
                done = true;
                continue;
            }
            r->onFinish.SetDirect(&CombinatorStep<P, StepFn>, p, pid);
        }
    } catch (...) {
        Release(p);
        throw;
    }
    // An empty list has no child that could ever finish, so p is stepped now; StepAny then finds
    // no child and sets no result.
    if (!p->firstChild || done)
        StepFn(p);
    return p;
}

template <class T>
void RoutineBase::StepAllResults(TaskRoutine<std::vector<T>>* p)
{
    size_t count = 0;
    // Called again as children finish, so early calls leave here: with three running children the
    // first two calls return and the third collects. The count is complete only when the loop runs
    // to its end, which is when reserve uses it.
    for (RoutineBase* child = p->firstChild; child; child = child->nextSibling, ++count)
        if (child->state != State::Finished)
            return;
    // Read before the step releases the children.
    std::vector<T> results;
    results.reserve(count);
    for (RoutineBase* child = p->firstChild; child; child = child->nextSibling)
        results.push_back(static_cast<TaskRoutine<T>*>(child)->GetResult());
    p->SetResult(std::move(results));
    p->Step();
}

template <class T>
void RoutineBase::StepAny(TaskRoutine<T>* p)
{
    // Picks by position in the child list, not by time of finishing. The result must be taken
    // before Step, which releases the children.
    for (RoutineBase* child = p->firstChild; child; child = child->nextSibling)
        if (child->state == State::Finished) {
            p->SetResult(static_cast<TaskRoutine<T>*>(child)->GetResult());
            break;
        }
    p->Step();
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<std::vector<T>> RoutineBase::WaitForAll(std::span<const CTask<T>> tasks)
{
    using P = TaskRoutine<std::vector<T>>;
    return CTask<std::vector<T>>(CombineAll<P, &RoutineBase::StepAllResults<T>>(tasks));
}

template <class T>
    requires(!std::is_void_v<T>)
CTask<std::vector<T>> RoutineBase::WaitForAll(std::initializer_list<CTask<T>> tasks)
{
    // The span only views the list's array. CombineAll is no coroutine and has finished reading
    // the array when it returns, so the view need not outlive the call.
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
    return CTask<T>(CombineAny<TaskRoutine<T>, &RoutineBase::StepAny<T>>(tasks));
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
    auto* task = Get<TaskRoutine<T>>(false);
    task->SetResult(std::move(result));
    return CTask<T>(task);
}

template <class T>
IResumer<T>& RoutineBase::GetResumer()
{
    return *resumerPool().template Get<Internal::Resumer<T>>();
}

template <class T>
void RoutineBase::ReleaseResumer(IResumer<T>& resumer)
{
    // A second release of the same resumer ends here, so one object does not enter the pool twice.
    if (resumer.IsIdleInPool())
        return;
    // Reset comes first because once the pool has the object, the next GetResumer may hand it out.
    resumer.Reset();
    resumerPool().Release(&resumer);
}

template <class T>
CTask<T> RoutineBase::WaitForResumer(IResumer<T>& resumer)
{
    return Internal::WaitForResumerBody<T>(&resumer);
}

template <class T>
CTask<T> RoutineExtensions::GetAwaiter(IResumer<T>& resumer)
{
    auto* pooled = resumer.AsPooled();
    // Tested before the task is taken from the pool, so a refused resumer leaves no unused task
    // behind.
    if (!pooled)
        throw std::invalid_argument("Only a resumer from GetResumer can be awaited");
    auto* task = RoutineBase::Get<TaskRoutine<T>>(true);
    pooled->Bind(task);
    return CTask<T>(task);
}

} // namespace Zarn::Tasks
