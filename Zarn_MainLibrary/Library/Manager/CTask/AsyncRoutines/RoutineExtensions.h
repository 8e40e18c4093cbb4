#pragma once
// Awaiting things that are not tasks: resumers, engine operations and custom yield
// instructions each become a task of the current routine.
#include <memory>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"

namespace Zarn::Tasks {

class RoutineExtensions {
public:
    // Binds the resumer to a new yield task. Only pooled resumers can be awaited.
    template <class T>
    static CTask<T> GetAwaiter(IResumer<T>& resumer);
    // WaitForAsyncOperation of the operation, started.
    static CTask<void> GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation);
    // WaitForCustomYieldInstruction of the instruction, started.
    static CTask<void> GetAwaiter(std::shared_ptr<Engine::CustomYieldInstruction> instruction);
};

} // namespace Zarn::Tasks
