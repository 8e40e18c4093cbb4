#pragma once
// The box a routine keeps its body in. A coroutine's box lives in its own frame; a box for
// any other body comes from the body pool, per body type. The running flag lets a body be
// released while it runs: its box, and the coroutine frame, are given back only when that
// resume has returned.
#include <coroutine>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

class IStateMachineRef : public Poolable {
public:
    virtual ~IStateMachineRef() = default;
    // Runs the body from its last suspension to its next one or to its end.
    virtual void MoveNext() = 0;
    // Drops the body (a coroutine frame is destroyed here).
    virtual void Clear() = 0;

    // MoveNext, without a virtual call for a coroutine. A frame that has reached its end is
    // never resumed again.
    void Resume()
    {
        if (!frame)
            MoveNext();
        else if (!frame.done())
            frame.resume();
    }
    // The first MoveNext of a body: one that has not started has not reached its end.
    void ResumeFirst()
    {
        if (!frame)
            MoveNext();
        else
            frame.resume();
    }
    // The coroutine frame this box lives in, or none for a pooled box.
    std::coroutine_handle<> Frame() const { return frame; }

    bool running = false;
    bool releasePending = false;

protected:
    std::coroutine_handle<> frame;
};

// Holds the body by value: any type with MoveNext.
template <class T>
class StateMachineRef final : public IStateMachineRef {
public:
    T value{};
    void MoveNext() override { value.MoveNext(); }
    void Clear() override { value = T{}; }
};

// The box of a coroutine, inside the coroutine's own frame: giving it back destroys the
// frame, box and all.
class FrameBody final : public IStateMachineRef {
public:
    void Attach(std::coroutine_handle<> handle) { frame = handle; }
    void MoveNext() override { Resume(); }
    void Clear() override { frame.destroy(); }
};

} // namespace Zarn::Tasks::Internal
