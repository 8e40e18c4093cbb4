#pragma once
// RoutineExtensions: awaiting things that are not tasks. A resumer, an engine operation or a
// custom yield instruction each becomes a task of the current routine, so these run only
// inside a body. Only resumers from RoutineBase::GetResumer can be awaited.
#include <memory>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/Resumer.h"

namespace Zarn::Tasks {

class RoutineExtensions {
public:
    // Binds the resumer to a new yield task.
    template <class T>
    static CTask<T> GetAwaiter(IResumer<T>& resumer)
    {
        return CTask<T>(Internal::AwaitResumer(resumer));
    }
    // WaitForAsyncOperation of the operation, started.
    static CTask<void> GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation);
    // WaitForCustomYieldInstruction of the instruction, started.
    static CTask<void> GetAwaiter(std::shared_ptr<Engine::CustomYieldInstruction> instruction);
};

} // namespace Zarn::Tasks
