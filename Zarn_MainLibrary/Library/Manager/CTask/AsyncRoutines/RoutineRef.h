#pragma once
// RoutineRef: any task, whatever its result type, where a combinator takes a sequence of
// routines. It holds the routine object only; it names one use of that object only while the
// task it was made from is alive.
namespace Zarn::Tasks {

class RoutineBase;
template <class T>
class CTask;

class RoutineRef {
public:
    RoutineRef() = default;
    RoutineRef(RoutineBase* routine) : routine_(routine) {}
    template <class U>
    RoutineRef(const CTask<U>& task) : routine_(task.routine())
    {
    }

    RoutineBase* get() const { return routine_; }

private:
    RoutineBase* routine_ = nullptr;
};

} // namespace Zarn::Tasks
