/*
 * Keeps root tasks in reusable slots and drives them from the frame loop. Run stores a new root
 * and steps it at once; Flush hands over the waits collected so far, and Update resumes them, then
 * empties the slots of roots that have died or now belong elsewhere. maxRoot is the upper bound of
 * the slot scan, -1 when there is nothing to scan.
 */
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"

#include <stdexcept>
#include <utility>

#include "Engine/Core/Log.h"

namespace Zarn::Tasks {

RoutineManager::RoutineManager() : maxRoot(-1) {}

void RoutineManager::Run(CTask<> task, StopCallback onStop)
{
    Internal::TaskRoutine<void>* t = task.Routine();
    if (!t)
        throw std::invalid_argument("RoutineManager.Run: no task");
    if (t->IsIdleInPool())
        throw std::invalid_argument("RoutineManager.Run: the task was released; it cannot be run");
    // Stepping a started body again would end the await it is in as if it had completed.
    if (t->GetState() == RoutineBase::State::Running && t->Id() != 0)
        throw std::invalid_argument("RoutineManager.Run: the task is already running");
    if (!onStop)
        onStop = &RoutineManager::DefaultOnStop;
    t->SetManager(this, std::move(onStop));
    size_t slot = 0;
    // Takes the first empty slot: with {a, none, c} the new root goes into slot 1 and maxRoot
    // stays 2.
    while (slot < roots.size() && roots[slot])
        ++slot;
    maxRoot = std::max(maxRoot, static_cast<int32_t>(slot));
    if (slot == roots.size())
        roots.push_back(t);
    else
        roots[slot] = t;
    // Comes last because the body may call Run itself; the slot must already be filled, or both
    // roots would claim it.
    t->Step();
}

CTaskHandle RoutineManager::RunHandle(CTask<> task, StopCallback onStop)
{
    Run(task, std::move(onStop));
    return CTaskHandle(task);
}

void RoutineManager::DefaultOnStop(std::exception_ptr error)
{
    if (error)
        Engine::Log::Exception(error);
}

bool RoutineManager::OwnsRoot(Internal::TaskRoutine<void>* task) const
{
    return !task->IsIdleInPool() && !task->Parent() && task->Manager() == this;
}

void RoutineManager::Update()
{
    // An exception from a resume leaves here at once; the entries stay for a later update.
    for (size_t i = 0; i < nextFrameResumers.size(); ++i)
        nextFrameResumers[i].Resume();
    nextFrameResumers.clear();

    int32_t m = maxRoot;
    // Rebuilt from the roots found alive: if the old bound was 5 and only slot 2 still lives, it
    // ends as 2.
    maxRoot = -1;
    for (int32_t i = 0; i <= m && i < static_cast<int32_t>(roots.size()); ++i) {
        Internal::TaskRoutine<void>* root = roots[i];
        if (!root)
            continue;
        if (!OwnsRoot(root)) {
            roots[i] = nullptr;
            continue;
        }
        if (root->Id() != 0) {
            maxRoot = i;
            continue;
        }
        roots[i] = nullptr;
        Internal::RoutineNode::Release(root);
    }
}

void RoutineManager::Flush() { std::swap(nextFrameResumers, pendingNextFrameResumers); }

void RoutineManager::StopAll()
{
    for (size_t i = 0; i < roots.size(); ++i) {
        Internal::TaskRoutine<void>* root = std::exchange(roots[i], nullptr);
        if (root && OwnsRoot(root))
            Internal::RoutineNode::Release(root);
    }
}

void RoutineManager::AddNextFrameResumer(const Internal::LightResumer& resumer)
{
    // Goes to the pending list, not the one Update walks, so a routine that waits again while
    // being resumed is not woken twice in one Update.
    pendingNextFrameResumers.push_back(resumer);
}

} // namespace Zarn::Tasks
