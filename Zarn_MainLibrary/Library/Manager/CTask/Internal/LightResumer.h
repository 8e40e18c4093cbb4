#pragma once
// The routine manager's next-frame entry: a task and the id of the use that waits.
#include <cstdint>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/IResumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TaskRoutine.h"

namespace Zarn::Tasks::Internal {

class LightResumer final : public IResumer<> {
public:
    TaskRoutine<void>* routine = nullptr;
    uint64_t id = 0;

    LightResumer() = default;
    LightResumer(TaskRoutine<void>* task, uint64_t taskId) : routine(task), id(taskId) {}

    void Resume() override
    {
        if (routine && routine->Id() == id)
            routine->Step();
    }

    void Reset() override
    {
        routine = nullptr;
        id = 0;
    }
};

} // namespace Zarn::Tasks::Internal
