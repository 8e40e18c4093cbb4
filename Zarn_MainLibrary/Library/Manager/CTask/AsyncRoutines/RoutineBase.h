#pragma once
// RoutineBase: the routine that every task is, and the waits, combinators and resumers that
// bodies await. A routine is one node of a tree: a 64-bit id (new on every use of the pooled
// object, 0 once that use is over), a state, the parent it belongs to, the children it owns
// and at most one resumable body.
//
// When it runs: only inside Step, on the main thread. A body takes its first step when its
// task is awaited or run as a root, and one more each time it is resumed (the task it awaits
// finishes, the routine manager's update wakes a next-frame wait, a resumer is resumed).
// Children live only until their parent's next step.
//
// Known limitation: routine objects are pooled, so a reference to one stands for a single use
// only until that use is released; afterwards the object serves another. Keep the id beside
// the reference (as CTaskHandle does) to tell whether the use you meant is still alive.
//
// Include CTask.h to use the runtime: it brings the task type and the template members below.
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/Continuation.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/IResumer.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineList.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Engine {
class AsyncOperation;
class CustomYieldInstruction;
} // namespace Engine

namespace Zarn::Tasks {

template <class T>
class CTask;
class RoutineManager;

namespace Internal {
class RoutineNode;
class IStateMachineRef;
class BodyPool;
} // namespace Internal

class RoutineBase : public Internal::Poolable {
public:
    enum class State : int32_t { NotStarted = 0, Running = 1, Finished = 2 };
    // A boxed body: Internal/StateMachineRef.h.
    using IStateMachineRef = Internal::IStateMachineRef;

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

    // Starts a routine that has not started by stepping it; every await starts the awaited
    // task, so the checks are inline.
    void Start()
    {
        if (!manager)
            ThrowNoManager();
        if (state == State::NotStarted)
            FirstStep();
    }
    // Runs one step: stops the children of the last step, runs the body to its next
    // suspension, releases the children that died, and finishes the routine if the body ended.
    void Step();
    // Kills this use and releases its subtree; whoever awaits it is never resumed. Inline:
    // every finish and every release runs it.
    [[gnu::always_inline]] void Stop()
    {
        id = 0;
        if (firstChild)
            ReleaseAllChildren();
        onFinish.step = nullptr;
        if (callbacks)
            StopCallbacks(nullptr);
    }
    // Resets the routine and gives it back to its pool; a routine already there stays as it is.
    static void Release(RoutineBase* routine);
    // The one continuation; a second registration replaces the first.
    void OnCompleted(Continuation continuation);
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

    // Resumers: pooled, bound to one waiting task at a time by task and id. The forms without
    // a value are the templates' void case, made inside the framework.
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
    static const Internal::BodyPool& StateMachinePool();
    static const Internal::TypedPool<RoutineBase>& RoutinePool();
    static const Internal::TypedPool<IResumerBase>& ResumerPool();

    // Tests only: empty pools with zero counts. Ids go on counting; they are never reused.
    static void ResetForTests();

protected:
    virtual ~RoutineBase() { delete callbacks; }

private:
    // Every routine object is a RoutineNode: the runtime's machinery, and the one class that
    // reaches these fields.
    friend class Internal::RoutineNode;
    RoutineBase() = default;

    // Makes the object idle for its pool: stops it, drops its body, leaves its parent.
    virtual void Reset() = 0;
    [[noreturn]] static void ThrowNoManager();
    // Step, for a routine that has not started.
    void FirstStep();
    void ReleaseAllChildren();
    // Drops a continuation that is a callback, then runs the stop callback if there is one.
    void StopCallbacks(const std::exception_ptr& error);

    // The callbacks that are not a step of a routine: kept beside the object, made when first
    // needed and kept for the object's life, so that a routine without them (nearly every
    // one) pays one test of a pointer.
    struct SideCallbacks {
        std::function<void()> onFinish;
        std::function<void(std::exception_ptr)> onStop;
    };
    SideCallbacks& Side();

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
    // The continuation when it steps one use of a routine (nearly always); any other kind
    // waits in the side callbacks.
    Continuation::Direct onFinish;
    // The stop callback (roots only) and a continuation that is a callback, or none.
    SideCallbacks* callbacks = nullptr;
};

} // namespace Zarn::Tasks
