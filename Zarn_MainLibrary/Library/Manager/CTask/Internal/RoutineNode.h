#pragma once
// The machinery under every routine: the tree links and how they change, the body box, the
// factory, and the process-wide state the runtime shares (the id counter, the stack of running
// bodies, the pools). Every routine object is a RoutineNode; RoutineBase keeps its fields
// private and lets only this class at them, and the rest of the runtime works through it.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/BodyPool.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/StateMachineRef.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

class RoutineNode : public RoutineBase {
public:
    // A running body: its routine and the id of the use it runs for. Each step keeps its
    // frame on its own call stack and links it over the one below, so the stepping stack
    // never grows a container.
    struct Frame {
        RoutineBase* routine;
        uint64_t id;
        Frame* below;
    };

    // All process-wide state of the runtime. It is constant-initialized, so every use reads
    // it directly, and it is never destroyed: routines may still be released while static
    // objects are torn down at exit.
    struct SharedState {
        uint64_t nextId = 1;
        Frame* steppingTop = nullptr;
        BodyPool stateMachinePool;
        TypedPool<RoutineBase> pool;
        TypedPool<IResumerBase> resumerPool;
    };
    static SharedState& Shared() { return shared.state; }

    static RoutineNode* Of(RoutineBase* routine) { return static_cast<RoutineNode*>(routine); }

    // The factory of every routine: a pooled T, child of the routine whose body runs now.
    template <class T>
    [[gnu::always_inline]] static T* Get(bool yield)
    {
        SharedState& state = Shared();
        RoutineBase* newParent = CurrentForNew(state);
        T* routine = state.pool.template Get<T>();
        routine->Setup(yield, newParent, state.nextId++);
        return routine;
    }

    // The routine whose body runs now, or none.
    static RoutineBase* Current();
    // The parent for a new routine: the routine whose step runs now, which must be alive.
    static RoutineBase* CurrentForNew() { return CurrentForNew(Shared()); }

    // Moves this routine from its parent's children to the end of the new parent's, and takes
    // the new parent's manager.
    void SetParent(RoutineBase* newParent);
    // Kills this use with the exception that stopped the tree (or none).
    void Stop(const std::exception_ptr& error);
    using RoutineBase::Stop;
    // Stops the whole tree from its root; the exception reaches the root's stop callback once.
    void OnException(std::exception_ptr error);
    static void Release(RoutineBase* routine);

    // The continuation that steps one use of a routine and nothing else.
    static Continuation StepOf(RoutineBase* routine)
    {
        return Continuation(&StepIfAlive, routine, routine->id);
    }
    static void StepIfAlive(RoutineBase* routine, uint64_t useId);
    // Replaces this routine's continuation with a step of one use of another routine. A
    // callback registered before stays in the side callbacks, but a step, once set, is the
    // continuation that runs: registering a callback clears the step.
    void ContinueWith(Continuation::StepFn step, RoutineBase* target, uint64_t useId)
    {
        onFinish = {step, target, useId};
    }

    IStateMachineRef* Body() const { return stateMachine; }
    // The body of a use just handed out by the pool, which has none yet.
    void SetFirstBody(IStateMachineRef* box) { stateMachine = box; }
    // Stores a body, giving back the one it replaces.
    IStateMachineRef* SetBody(IStateMachineRef* box)
    {
        IStateMachineRef* old = stateMachine;
        stateMachine = box;
        if (old && old != box)
            GiveBackBox(old);
        return box;
    }
    bool HasChildren() const { return firstChild != nullptr; }
    bool AllChildrenFinished() const
    {
        for (RoutineBase* child = firstChild; child; child = child->nextSibling)
            if (child->state != State::Finished)
                return false;
        return true;
    }
    // The first child, in the order attached, that has finished; or none.
    RoutineBase* FirstFinishedChild() const
    {
        for (RoutineBase* child = firstChild; child; child = child->nextSibling)
            if (child->state == State::Finished)
                return child;
        return nullptr;
    }
    size_t ChildCount() const
    {
        size_t count = 0;
        for (RoutineBase* child = firstChild; child; child = child->nextSibling)
            ++count;
        return count;
    }
    template <class F>
    void ForEachChild(F&& visit) const
    {
        for (RoutineBase* child = firstChild; child; child = child->nextSibling)
            visit(child);
    }

protected:
    explicit RoutineNode(bool keepsResult) : hasResult(keepsResult) {}

    // Defined below. Every routine object is a TaskRoutine, whose Reset runs this one; a node
    // alone is never made.
    void Reset() override = 0;
    // Sets the result back to the default; only for a routine whose result is not a small
    // value kept in the node.
    virtual void ClearResult() {}
    void MarkFinished() { state = State::Finished; }
    // Makes this routine a root of a manager.
    void BecomeRoot(RoutineManager* newManager, std::function<void(std::exception_ptr)> stopCallback)
    {
        SetParent(nullptr);
        manager = newManager;
        Side().onStop = std::move(stopCallback);
    }
    // A pooled box holding a copy of the body (moved when given an rvalue).
    template <class Body>
    static IStateMachineRef* BoxBody(Body&& body)
    {
        auto* box = Shared().stateMachinePool.Get<StateMachineRef<std::decay_t<Body>>>();
        box->value = std::forward<Body>(body);
        return box;
    }

private:
    // RoutineBase's own operations run on the pieces below.
    friend class RoutineBase;

    union SharedHolder {
        SharedState state;
        constexpr SharedHolder() : state() {}
        ~SharedHolder() {}
    };
    static SharedHolder shared;
    static RoutineBase* CurrentForNew(SharedState& state);
    [[noreturn]] static void ThrowDead();
    void Setup(bool yield, RoutineBase* newParent, uint64_t newId);
    void AppendChild(RoutineBase* child);
    // For a child without a parent until now, whose sibling links are empty.
    void AppendIdle(RoutineBase* child);
    void UnlinkChild(RoutineBase* child);
    void UnlinkFirstChild(RoutineBase* child);
    void ReleaseChildren()
    {
        if (firstChild)
            ReleaseAllChildren();
    }
    // The pieces of RoutineBase::Step, defined beside it.
    static void StepFrom(RoutineBase* routine);
    static void FirstStepOf(RoutineBase* routine);
    inline void StopChildren();
    template <bool First>
    inline void RunBody(IStateMachineRef* box);
    inline void ReleaseDeadChildren();
    inline RoutineBase* Finish();
    static inline RoutineBase* Continue(const Continuation::Direct& next);
    RoutineBase* FinishWithCallbacks();
    static void StopLiveChild(RoutineBase* child);
    static void GiveBackBox(IStateMachineRef* old);
    static void ReleaseBox(IStateMachineRef* box);
    static void ReleaseDead(RoutineBase* child);

    const bool hasResult;

protected:
    // A result that is a number, a pointer or an enum, kept here so that a release clears it
    // with one store (all its bits 0 are its default value); any other result is the
    // task's own and is cleared by ClearResult.
    uint64_t smallResult = 0;
};

// Every awaited child is released, and its body given back, at the end of its parent's
// step: that path is inline up to the frame's destruction.
inline void RoutineNode::Reset()
{
    Stop();
    state = State::NotStarted;
    smallResult = 0;
    SetBody(nullptr);
    // Released by someone other than its parent (a holder calling Release): leave the
    // parent's list too, or the parent would later release a new use of this object.
    SetParent(nullptr);
    manager = nullptr;
}

inline void RoutineNode::Release(RoutineBase* routine)
{
    if (!routine || routine->IsIdleInPool())
        return;
    routine->Reset();
    // Reset runs callbacks, which may have released this use already, or even handed the
    // object out again for a new use: either way nothing is left to give back.
    if (routine->IsIdleInPool() || routine->id != 0) [[unlikely]]
        return;
    // The object goes back with no callbacks: one that Reset's own callbacks gave the dead
    // routine, which would never run it, goes now.
    if (SideCallbacks* side = routine->callbacks) [[unlikely]] {
        side->onFinish = nullptr;
        side->onStop = nullptr;
    }
    Shared().pool.ReleaseHome(routine);
}

// A child that is dead and out of its parent's list: its Stop has run, so unless something was
// attached to it since, resetting it drops its result and its body, and nothing else (a
// continuation registered since is dropped when the object is next handed out). A child is
// never idle in its pool.
[[gnu::always_inline]] inline void RoutineNode::ReleaseDead(RoutineBase* child)
{
    RoutineNode* node = Of(child);
    if (node->firstChild || node->callbacks) [[unlikely]] {
        Release(child);
        return;
    }
    node->smallResult = 0;
    if (node->hasResult)
        node->ClearResult();
    node->state = State::NotStarted;
    node->SetBody(nullptr);
    node->manager = nullptr;
    Shared().pool.ReleaseHome(child);
}

inline void RoutineNode::GiveBackBox(IStateMachineRef* old)
{
    if (old->running) [[unlikely]]
        old->releasePending = true;
    else
        ReleaseBox(old);
}

inline void RoutineNode::ReleaseBox(IStateMachineRef* box)
{
    // A coroutine's box goes with its frame.
    if (std::coroutine_handle<> frame = box->Frame()) {
        frame.destroy();
        return;
    }
    box->Clear();
    Shared().stateMachinePool.Release(box);
}

inline void RoutineNode::Stop(const std::exception_ptr& error)
{
    id = 0;
    ReleaseChildren();
    onFinish.step = nullptr;
    if (callbacks)
        StopCallbacks(error);
}

inline RoutineBase* RoutineNode::CurrentForNew(SharedState& state)
{
    const Frame* top = state.steppingTop;
    if (!top)
        return nullptr;
    // A body whose routine was stopped, or released and reused, while it runs is dead too
    // (a frame's id is never 0).
    if (top->routine->id != top->id)
        ThrowDead();
    return top->routine;
}

// An object handed out by the pool is idle: no parent, no siblings, no manager, no body, no
// children, no callbacks (a dead routine takes none, and a release drops what it has).
inline void RoutineNode::Setup(bool yield, RoutineBase* newParent, uint64_t newId)
{
    assert(!callbacks || (!callbacks->onFinish && !callbacks->onStop));
    id = newId;
    onFinish.step = nullptr;
    if (newParent) {
        parent = newParent;
        manager = newParent->manager;
        Of(newParent)->AppendIdle(this);
    }
    state = yield ? State::Running : State::NotStarted;
}

inline void RoutineNode::SetParent(RoutineBase* newParent)
{
    if (newParent == parent)
        return;
    if (parent)
        Of(parent)->UnlinkChild(this);
    parent = newParent;
    if (!parent) {
        manager = nullptr;
        return;
    }
    manager = parent->manager;
    Of(parent)->AppendChild(this);
}

inline void RoutineNode::AppendChild(RoutineBase* child)
{
    child->nextSibling = nullptr;
    AppendIdle(child);
}

inline void RoutineNode::AppendIdle(RoutineBase* child)
{
    child->prevSibling = lastChild;
    if (lastChild)
        lastChild->nextSibling = child;
    else
        firstChild = child;
    lastChild = child;
}

inline void RoutineNode::UnlinkChild(RoutineBase* child)
{
    if (child->prevSibling)
        child->prevSibling->nextSibling = child->nextSibling;
    else
        firstChild = child->nextSibling;
    if (child->nextSibling)
        child->nextSibling->prevSibling = child->prevSibling;
    else
        lastChild = child->prevSibling;
    child->prevSibling = nullptr;
    child->nextSibling = nullptr;
}

inline void RoutineNode::UnlinkFirstChild(RoutineBase* child)
{
    firstChild = child->nextSibling;
    if (firstChild)
        firstChild->prevSibling = nullptr;
    else
        lastChild = nullptr;
    child->nextSibling = nullptr;
}

} // namespace Zarn::Tasks::Internal
