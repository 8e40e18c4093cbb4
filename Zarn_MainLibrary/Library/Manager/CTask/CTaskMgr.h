#pragma once
// The task manager on the shared manager object: steps next-frame waiters and releases dead
// roots in its update, swaps its waiter lists in its late update.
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
