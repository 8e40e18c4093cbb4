#pragma once
// RoutineManager: owns root tasks and ties the task runtime to the frame loop: each frame it
// resumes the routines waiting for the next frame, and releases the roots that have died.
//
// When it runs: Run steps the new root at once, inside the call. Its component calls Update
// in the frame's update and Flush in its late update; Update resumes the waits registered
// before the last Flush.
//
// Known limitation: a wait registered after this frame's Flush (in a later late update)
// wakes one frame later than one registered before it.
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskHandle.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/LightResumer.h"

namespace Zarn::Tasks {

class RoutineManager {
public:
    using StopCallback = std::function<void(std::exception_ptr)>;

    RoutineManager();
    RoutineManager(const RoutineManager&) = delete;
    RoutineManager& operator=(const RoutineManager&) = delete;

    // Makes the task a root and runs its first step now.
    void Run(CTask<> task, StopCallback onStop = {});
    CTaskHandle RunHandle(CTask<> task, StopCallback onStop = {});
    // Resumes the next-frame waiters, then releases dead roots.
    void Update();
    // Swaps the waiters registered since the last swap in for the coming Update.
    void Flush();
    // Releases every root.
    void StopAll();
    void AddNextFrameResumer(const Internal::LightResumer& resumer);

    int32_t MaxRoot() const { return maxRoot; }
    size_t RootSlots() const { return roots.size(); }
    // The task in a root slot, or none.
    CTask<> RootAt(size_t slot) const { return slot < roots.size() ? CTask<>(roots[slot]) : CTask<>(); }

private:
    static void DefaultOnStop(std::exception_ptr error);
    // A slot still names its root unless the object has been adopted by a parent or another
    // manager since; then its new owner releases it.
    bool OwnsRoot(Internal::TaskRoutine<void>* task) const;

    std::vector<Internal::LightResumer> nextFrameResumers;
    std::vector<Internal::LightResumer> pendingNextFrameResumers;
    std::vector<Internal::TaskRoutine<void>*> roots;
    int32_t maxRoot = -1;
};

} // namespace Zarn::Tasks
