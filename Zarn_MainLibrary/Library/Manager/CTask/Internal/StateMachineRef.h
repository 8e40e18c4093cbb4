#pragma once
// The box a routine keeps its body in. Boxes are pooled per body type. The running flag lets
// a body be released while it runs: its box, and the coroutine frame in it, are given back
// only when that resume has returned.
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

class IStateMachineRef : public Poolable {
public:
    virtual ~IStateMachineRef() = default;
    // Runs the body from its last suspension to its next one or to its end.
    virtual void MoveNext() = 0;
    // Drops the body (a coroutine frame is destroyed here).
    virtual void Clear() = 0;

    bool running = false;
    bool releasePending = false;
};

// Holds the body by value: any type with MoveNext.
template <class T>
class StateMachineRef final : public IStateMachineRef {
public:
    T value{};
    void MoveNext() override { value.MoveNext(); }
    void Clear() override { value = T{}; }
};

} // namespace Zarn::Tasks::Internal
