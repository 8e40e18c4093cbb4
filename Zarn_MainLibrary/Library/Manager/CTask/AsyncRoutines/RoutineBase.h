#pragma once
// A routine: one node of a tree of routines with a 64-bit id, a state, a parent, the children
// it owns and at most one resumable body. Every task is one. Objects are pooled and reused;
// the id, new on every use, tells one use of an object from the next.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/Continuation.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/IResumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Engine {
class AsyncOperation;
class CustomYieldInstruction;
} // namespace Engine

namespace Zarn::Tasks {

template <class T>
class CTask;
template <class T>
class TaskRoutine;
class RoutineBase;
class RoutineManager;
class RoutineExtensions;

namespace Internal {
class PromiseBase;
template <class T>
class Resumer;
} // namespace Internal

// Any task, whatever its result type, where a combinator takes a sequence of routines.
class RoutineRef {
public:
    RoutineRef() = default;
    RoutineRef(RoutineBase* routine) : routine_(routine) {}
    template <class U>
    RoutineRef(const CTask<U>& task);
    RoutineBase* get() const { return routine_; }

private:
    RoutineBase* routine_ = nullptr;
};

// A braced list of routines of any result types, taken by value. g++ 12 cannot keep the
// array behind a std::initializer_list in a coroutine frame ("array used as initializer"),
// so `co_await RoutineBase::WaitForAll({a, b})` needs a list without one. Longer sequences
// go through the span forms.
class RoutineList {
public:
    static constexpr size_t Capacity = 16;

    template <class... R>
        requires(sizeof...(R) >= 1 && sizeof...(R) <= Capacity && (std::is_convertible_v<const R&, RoutineRef> && ...))
    RoutineList(const R&... routines) : items_{RoutineRef(routines)...}, count_(sizeof...(R))
    {
    }

    std::span<const RoutineRef> Span() const { return {items_, count_}; }

private:
    RoutineRef items_[Capacity];
    size_t count_;
};

class RoutineBase : public Internal::Poolable {
public:
    enum class State : int32_t { NotStarted = 0, Running = 1, Finished = 2 };

    // A boxed body. The running flag lets a body be released while it runs: its box, and the
    // coroutine frame in it, are given back only when that resume has returned.
    class IStateMachineRef : public Internal::Poolable {
    public:
        virtual ~IStateMachineRef() = default;
        virtual void MoveNext() = 0;
        // Drops the body (a coroutine frame is destroyed here).
        virtual void Clear() = 0;

    private:
        friend class RoutineBase;
        bool running = false;
        bool releasePending = false;
    };

    template <class T>
    class StateMachineRef final : public IStateMachineRef {
    public:
        T value{};
        void MoveNext() override { value.MoveNext(); }
        void Clear() override { value = T{}; }
    };

    // Debug flag offered to the hot-fix code; nothing reads it.
    static inline bool TracingEnabled = false;

    RoutineBase(const RoutineBase&) = delete;
    RoutineBase& operator=(const RoutineBase&) = delete;

    uint64_t Id() const { return id; }
    bool IsDead() const { return id == 0; }
    bool IsCompleted() const { return state == State::Finished; }
    State GetState() const { return state; }
    RoutineManager* Manager() const { return manager; }
    RoutineBase* Parent() const { return parent; }
    // The children in the order they were attached (a copy: the list changes as they go).
    std::vector<RoutineBase*> Children() const;

    // The factory of every routine: a pooled T, child of the routine whose body runs now.
    template <class T>
    static T* Get(bool yield);

    void Start();
    void Step();
    void Stop();
    static void Release(RoutineBase* routine);
    // The one continuation; a second registration replaces the first.
    void OnCompleted(Continuation continuation) { onFinish.Set(std::move(continuation)); }
    void Trace(int32_t frame) {}

    static void ClearPools();
    static void Report();

    // The waits (each a cold task, child of the current routine).
    static CTask<void> WaitForNextFrame();
    static CTask<void> WaitForSeconds(float seconds, bool ignoreTimeScale = false);
    static CTask<void> WaitUntil(std::function<bool()> condition);
    static CTask<void> WaitForCustomYieldInstruction(std::shared_ptr<Engine::CustomYieldInstruction> instruction);
    static CTask<void> WaitForAssetBundleLoadOperation(std::shared_ptr<Engine::AsyncOperation> operation);
    static CTask<void> WaitForAsyncOperation(std::shared_ptr<Engine::AsyncOperation> operation);

    // The combinators. A braced list of tasks of one result type picks the typed forms
    // (std::initializer_list: g++ 12 cannot await those in the same expression; name the
    // combined task first). Any other braced list of tasks picks the untyped forms.
    static CTask<void> WaitForAll(std::span<const RoutineRef> routines);
    static CTask<void> WaitForAll(const RoutineList& routines);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<std::vector<T>> WaitForAll(std::span<const CTask<T>> tasks);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<std::vector<T>> WaitForAll(std::initializer_list<CTask<T>> tasks);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<std::vector<T>> WaitForAll(const std::vector<CTask<T>>& tasks);
    static CTask<void> WaitForAny(std::span<const RoutineRef> routines);
    static CTask<void> WaitForAny(const RoutineList& routines);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<T> WaitForAny(std::span<const CTask<T>> tasks);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<T> WaitForAny(std::initializer_list<CTask<T>> tasks);
    template <class T>
        requires(!std::is_void_v<T>)
    static CTask<T> WaitForAny(const std::vector<CTask<T>>& tasks);

    static CTask<void> Continue();
    template <class T>
    static CTask<T> Continue(T result);

    // Resumers: pooled, bound to one waiting task at a time by task and id.
    static IResumer<>& GetResumer();
    template <class T>
    static IResumer<T>& GetResumer();
    static void ReleaseResumer(IResumer<>& resumer);
    template <class T>
    static void ReleaseResumer(IResumer<T>& resumer);
    static CTask<void> WaitForResumer(IResumer<>& resumer);
    template <class T>
    static CTask<T> WaitForResumer(IResumer<T>& resumer);

    // Pool counts, for reports and tests.
    static const Internal::TypedPool<IStateMachineRef>& StateMachinePool() { return stateMachinePool(); }
    static const Internal::TypedPool<RoutineBase>& RoutinePool() { return pool(); }
    static const Internal::TypedPool<IResumerBase>& ResumerPool() { return resumerPool(); }

    // Tests only: empty pools with zero counts. Ids go on counting; they are never reused.
    static void ResetForTests();

protected:
    RoutineBase() = default;
    virtual ~RoutineBase() = default;

    static RoutineBase* Current();
    void SetParent(RoutineBase* newParent);
    void Stop(const std::exception_ptr& error);
    virtual void Reset();
    void OnException(std::exception_ptr error);

    static Internal::TypedPool<IStateMachineRef>& stateMachinePool();
    // A pooled box holding a copy of the body (moved when given an rvalue).
    template <class Body>
    static IStateMachineRef* BoxBody(Body&& body)
    {
        auto* box = stateMachinePool().Get<StateMachineRef<std::decay_t<Body>>>();
        box->value = std::forward<Body>(body);
        return box;
    }
    // Stores a body, giving back the one it replaces.
    IStateMachineRef* SetBody(IStateMachineRef* box)
    {
        IStateMachineRef* old = stateMachine;
        stateMachine = box;
        if (old && old != box)
            GiveBackBox(old);
        return box;
    }

    uint64_t id = 0;
    State state = State::NotStarted;
    IStateMachineRef* stateMachine = nullptr;
    RoutineManager* manager = nullptr;
    RoutineBase* parent = nullptr;
    // The children it owns, in the order they were attached, linked through the children
    // themselves: attaching, leaving and releasing never search or move a list. A child is
    // in this list exactly while its parent is this routine.
    RoutineBase* firstChild = nullptr;
    RoutineBase* lastChild = nullptr;
    RoutineBase* prevSibling = nullptr;
    RoutineBase* nextSibling = nullptr;
    Continuation onFinish;
    std::function<void(std::exception_ptr)> onStop;

private:
    template <class>
    friend class CTask;
    template <class>
    friend class TaskRoutine;
    template <class>
    friend class Internal::Resumer;
    friend class Internal::PromiseBase;
    friend class RoutineManager;
    friend class RoutineExtensions;

    struct Frame {
        RoutineBase* routine;
        uint64_t id;
    };

    struct Shared;
    // The parent for a new routine: the routine whose step runs now, which must be alive.
    static RoutineBase* CurrentForNew() { return CurrentForNew(shared()); }
    static RoutineBase* CurrentForNew(Shared& state);
    [[noreturn]] static void ThrowDead();
    [[noreturn]] static void ThrowNoManager();
    void Setup(bool yield, RoutineBase* newParent, uint64_t newId);
    void AppendChild(RoutineBase* child);
    void UnlinkChild(RoutineBase* child);
    void StopChildren();
    void ReleaseChildren()
    {
        if (firstChild)
            ReleaseAllChildren();
    }
    void ReleaseAllChildren();
    void ReleaseDeadChildren();
    void RunBody();
    void Finish();
    void FinishWithCallback();
    static void StopLiveChild(RoutineBase* child);
    static void GiveBackBox(IStateMachineRef* old);
    static void ReleaseBox(IStateMachineRef* box);
    void RunStopCallback(const std::exception_ptr& error);
    // A continuation that steps one use of a routine and nothing else.
    static Continuation StepOf(RoutineBase* routine) { return Continuation(&StepIfAlive, routine, routine->id); }
    static void StepIfAlive(RoutineBase* routine, uint64_t useId);
    template <class P, auto StepFn>
    static void CombinatorStep(RoutineBase* p, uint64_t useId)
    {
        if (p->id == useId)
            StepFn(static_cast<P*>(p));
    }

    static void StepAll(RoutineBase* p);
    template <class T>
    static void StepAllResults(TaskRoutine<std::vector<T>>* p);
    template <class T>
    static void StepAny(TaskRoutine<T>* p);
    template <class P, auto StepFn, class Range>
    static P* CombineAll(const Range& routines);
    template <class P, auto StepFn, class Range>
    static P* CombineAny(const Range& routines);

    // All process-wide state of the runtime, behind one pointer that is read inline on the
    // hot paths (a plain load, no guard); the first use makes it.
    static Shared* sharedState;
    static Shared& shared();
    static Shared& MakeShared();
    static std::vector<Frame>& steppingStack();
    static Internal::TypedPool<RoutineBase>& pool();
    static Internal::TypedPool<IResumerBase>& resumerPool();
};

struct RoutineBase::Shared {
    uint64_t nextId = 1;
    std::vector<Frame> steppingStack;
    Internal::TypedPool<IStateMachineRef> stateMachinePool;
    Internal::TypedPool<RoutineBase> pool;
    Internal::TypedPool<IResumerBase> resumerPool;
};

inline RoutineBase::Shared& RoutineBase::shared()
{
    if (Shared* s = sharedState) [[likely]]
        return *s;
    return MakeShared();
}

inline std::vector<RoutineBase::Frame>& RoutineBase::steppingStack() { return shared().steppingStack; }
inline Internal::TypedPool<RoutineBase::IStateMachineRef>& RoutineBase::stateMachinePool()
{
    return shared().stateMachinePool;
}
inline Internal::TypedPool<RoutineBase>& RoutineBase::pool() { return shared().pool; }
inline Internal::TypedPool<IResumerBase>& RoutineBase::resumerPool() { return shared().resumerPool; }

// Every awaited child is released, and its body given back, at the end of its parent's
// step: that path is inline up to the frame's destruction.
inline void RoutineBase::Reset()
{
    Stop();
    state = State::NotStarted;
    SetBody(nullptr);
    // Released by someone other than its parent (a holder calling Release): leave the
    // parent's list too, or the parent would later release a new use of this object.
    SetParent(nullptr);
    manager = nullptr;
}

inline void RoutineBase::Release(RoutineBase* routine)
{
    if (!routine || routine->IsIdleInPool())
        return;
    routine->Reset();
    pool().Release(routine);
}

inline void RoutineBase::GiveBackBox(IStateMachineRef* old)
{
    if (old->running)
        old->releasePending = true;
    else
        ReleaseBox(old);
}

inline void RoutineBase::ReleaseBox(IStateMachineRef* box)
{
    box->Clear();
    stateMachinePool().Release(box);
}

// Every await starts the awaited task: its checks are inline.
inline void RoutineBase::Start()
{
    if (!manager)
        ThrowNoManager();
    if (state == State::NotStarted)
        Step();
}

inline void RoutineBase::Stop(const std::exception_ptr& error)
{
    id = 0;
    ReleaseChildren();
    onFinish.Clear();
    if (onStop)
        RunStopCallback(error);
}

// The same with no exception, which is only made when a stop callback is there to take it.
inline void RoutineBase::Stop()
{
    id = 0;
    ReleaseChildren();
    onFinish.Clear();
    if (onStop)
        RunStopCallback(nullptr);
}

inline RoutineBase* RoutineBase::CurrentForNew(Shared& state)
{
    auto& stack = state.steppingStack;
    if (stack.empty())
        return nullptr;
    // A body whose routine was stopped, or released and reused, while it runs is dead too.
    const Frame& top = stack.back();
    if (top.routine->id == 0 || top.routine->id != top.id)
        ThrowDead();
    return top.routine;
}

inline void RoutineBase::Setup(bool yield, RoutineBase* newParent, uint64_t newId)
{
    id = newId;
    onFinish.Clear();
    if (onStop)
        onStop = nullptr;
    SetParent(newParent);
    state = yield ? State::Running : State::NotStarted;
}

inline void RoutineBase::SetParent(RoutineBase* newParent)
{
    if (newParent == parent)
        return;
    if (parent)
        parent->UnlinkChild(this);
    parent = newParent;
    if (!parent) {
        manager = nullptr;
        return;
    }
    manager = parent->manager;
    parent->AppendChild(this);
}

inline void RoutineBase::AppendChild(RoutineBase* child)
{
    child->prevSibling = lastChild;
    child->nextSibling = nullptr;
    if (lastChild)
        lastChild->nextSibling = child;
    else
        firstChild = child;
    lastChild = child;
}

inline void RoutineBase::UnlinkChild(RoutineBase* child)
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

} // namespace Zarn::Tasks
