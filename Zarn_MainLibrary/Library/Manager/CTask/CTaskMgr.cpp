/*
 * Passes task calls and the engine's frame callbacks to a single RoutineManager; next-frame waits
 * wake only if both Update and LateUpdate keep being called.
 */
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"

namespace Zarn {

CTaskMgr::CTaskMgr() { Tasks::RoutineBase::TracingEnabled = false; }

void CTaskMgr::Run(Tasks::CTask<> task) { routineManager.Run(task); }

Tasks::CTaskHandle CTaskMgr::RunHandle(Tasks::CTask<> task) { return routineManager.RunHandle(task); }

void CTaskMgr::StopAll() { routineManager.StopAll(); }

void CTaskMgr::Update() { routineManager.Update(); }

void CTaskMgr::LateUpdate() { routineManager.Flush(); }

void CTaskMgr::OnDestroy() { routineManager.StopAll(); }

} // namespace Zarn
