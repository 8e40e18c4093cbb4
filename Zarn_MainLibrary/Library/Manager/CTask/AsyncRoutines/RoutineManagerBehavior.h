#pragma once
// RoutineManagerBehavior: a routine manager as a free-standing engine component, offered to
// the hot-fix code.
//
// When it runs: its update and late update drive its manager as CTaskMgr's do; destroying
// the component releases its roots.
//
// Known limitation: CTaskExtension.Run always uses CTaskMgr; tasks reach this manager only
// through its own Run.
#include "Engine/Scene/Component.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"

namespace Zarn::Tasks {

class RoutineManagerBehavior : public Engine::Component {
public:
    RoutineManager& Manager() { return routineManager; }

    void Run(CTask<> task, RoutineManager::StopCallback onStop = {}) { routineManager.Run(task, std::move(onStop)); }
    CTaskHandle RunHandle(CTask<> task, RoutineManager::StopCallback onStop = {})
    {
        return routineManager.RunHandle(task, std::move(onStop));
    }
    void StopAll() { routineManager.StopAll(); }

    void Update() override { routineManager.Update(); }
    void LateUpdate() override { routineManager.Flush(); }
    void OnDestroy() override { routineManager.StopAll(); }

private:
    RoutineManager routineManager;
};

} // namespace Zarn::Tasks
