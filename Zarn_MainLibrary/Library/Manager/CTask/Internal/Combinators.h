#pragma once
// How WaitForAll and WaitForAny wait: the combined routine p is a yield task (running, no
// body) that adopts the given routines as its children, starts them, and becomes the
// continuation of those that do not finish at once. p then finishes when all of them, or the
// first of them, have finished; its step releases every child, so the ones still running are
// stopped.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineRef.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Zarn::Tasks {
template <class T>
class CTask;
} // namespace Zarn::Tasks

namespace Zarn::Tasks::Internal {

inline RoutineBase* ToRoutine(const RoutineRef& ref) { return ref.Get(); }
template <class U>
RoutineBase* ToRoutine(const CTask<U>& task)
{
    return task.Routine();
}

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

// The continuation of a combined routine: steps one use of p and nothing else.
template <class P, auto StepFn>
void CombinatorStep(RoutineBase* p, uint64_t useId)
{
    if (p->Id() == useId)
        StepFn(static_cast<P*>(p));
}

// WaitForAll: p finishes once every child has.
inline void StepAll(TaskRoutine<void>* p)
{
    if (p->AllChildrenFinished())
        p->Step();
}

// WaitForAll of typed tasks: the results, in the order given, are read before the step
// releases the children.
template <class T>
void StepAllResults(TaskRoutine<std::vector<T>>* p)
{
    if (!p->AllChildrenFinished())
        return;
    std::vector<T> results;
    results.reserve(p->ChildCount());
    p->ForEachChild([&](RoutineBase* child) { results.push_back(static_cast<TaskRoutine<T>*>(child)->GetResult()); });
    p->SetResult(std::move(results));
    p->Step();
}

// WaitForAny: the first child to finish finishes p.
inline void StepFirst(TaskRoutine<void>* p) { p->Step(); }

// WaitForAny of typed tasks: p takes the result of the first finished child, in the order
// given; with none (no routines at all) it keeps the default.
template <class T>
void StepAny(TaskRoutine<T>* p)
{
    if (RoutineBase* child = p->FirstFinishedChild())
        p->SetResult(static_cast<TaskRoutine<T>*>(child)->GetResult());
    p->Step();
}

// Until::All starts every routine; Until::First stops starting them once one finishes in its
// first step (the rest stay attached and never run).
enum class Until { All, First };

template <Until Kind, class P, auto StepFn, class Range>
P* Combine(const Range& routines)
{
    CheckRoutines(routines, RoutineNode::Current());
    P* p = RoutineNode::Get<P>(true);
    uint64_t pid = p->Id();
    bool anyFinished = false;
    bool allFinished = true;
    try {
        for (const auto& item : routines) {
            RoutineBase* r = ToRoutine(item);
            RoutineNode::Of(r)->SetParent(p);
            if (Kind == Until::First && anyFinished)
                continue;
            r->Start();
            // Starting it tore the tree down (its body failed at once).
            if (p->Id() != pid)
                return p;
            if (r->IsCompleted()) {
                anyFinished = true;
                continue;
            }
            RoutineNode::Of(r)->ContinueWith(&CombinatorStep<P, StepFn>, p, pid);
            allFinished = false;
        }
    } catch (...) {
        // A routine that cannot start (no manager): nobody will ever hold the combined
        // routine, so give it and the children it adopted back now.
        RoutineNode::Release(p);
        throw;
    }
    if (Kind == Until::All ? allFinished : (anyFinished || !p->HasChildren()))
        StepFn(p);
    return p;
}

} // namespace Zarn::Tasks::Internal
