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
    RoutineRef(RoutineBase* object) : routine(object) {}
    template <class U>
    RoutineRef(const CTask<U>& task) : routine(task.Routine())
    {
    }

    RoutineBase* Get() const { return routine; }

private:
    RoutineBase* routine = nullptr;
};

} // namespace Zarn::Tasks
