#pragma once
// CTaskMgr: the task manager on the shared manager object, the one routine manager the
// framework uses.
//
// When it runs: its update steps the next-frame waiters and releases dead roots, its late
// update swaps its waiter lists; destroying it releases every root.
//
// Known limitation: its update's place among the other components' updates is not fixed, so
// a task woken there may run before or after the updates of other components in that frame.
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"

namespace Zarn {

class CTaskMgr : public BaseMgr<CTaskMgr> {
public:
    CTaskMgr();

    void Run(Tasks::CTask<> task);
    Tasks::CTaskHandle RunHandle(Tasks::CTask<> task);
    void StopAll();

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    Tasks::RoutineManager& Manager() { return routineManager; }

private:
    Tasks::RoutineManager routineManager;
};

} // namespace Zarn
