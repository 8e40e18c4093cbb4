#pragma once
// CTaskHandle: a value handle on one use of a root task: the task and the id it had when the
// handle was made. IsDead and Stop never touch a later use of the same object.
//
// When it runs: RunHandle makes it after the root's first step, so a root that ended in that
// step gives a handle that is dead from the start. Stop stops the tree inside the call.
//
// Known limitation: it tells alive from dead only, not whether the task finished or was
// stopped.
#include <cstdint>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn::Tasks {

class CTaskHandle {
public:
    CTaskHandle() = default;
    explicit CTaskHandle(CTask<> task) : id(task ? task.Id() : 0), routine(task) {}

    bool IsDead() const { return !routine || routine.Id() == 0 || routine.Id() != id; }
    void Stop()
    {
        if (routine && routine.Id() == id && id != 0)
            routine.Stop();
    }
    uint64_t Id() const { return id; }

private:
    uint64_t id = 0;
    CTask<> routine;
};

} // namespace Zarn::Tasks
