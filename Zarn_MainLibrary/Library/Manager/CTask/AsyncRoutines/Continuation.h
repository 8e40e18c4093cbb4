#pragma once
// Continuation: the one callback a routine runs when it finishes. Nearly always it steps one
// use of another routine (an awaiting body, a combinator), which is kept as a plain function,
// the routine and the id of that use: no std::function on the hot path, and a completion that
// arrives after that use ended steps nothing. Any other callback is kept as a std::function.
//
// When it runs: once, in the step that finishes the routine, after the routine is dead and
// before anybody has released it (an awaiting body reads a finished task's result there).
//
// Known limitation: a routine that is stopped instead of finishing drops its continuation
// without running it, so whoever awaits a stopped routine waits for good.
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace Zarn::Tasks {

class RoutineBase;

class Continuation {
public:
    using StepFn = void (*)(RoutineBase* target, uint64_t id);

    Continuation() = default;
    Continuation(std::nullptr_t) {}
    Continuation(StepFn stepFn, RoutineBase* routine, uint64_t useId) : step(stepFn), target(routine), id(useId) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Continuation> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::invocable<F&>)
    Continuation(F&& function) : callback(std::forward<F>(function))
    {
    }

    explicit operator bool() const { return step || callback; }

    void operator()() const
    {
        if (step)
            step(target, id);
        else if (callback)
            callback();
    }

    // Moves the continuation out and leaves this one empty.
    Continuation Take()
    {
        Continuation taken;
        taken.step = std::exchange(step, nullptr);
        taken.target = target;
        taken.id = id;
        if (callback)
            taken.callback = std::exchange(callback, nullptr);
        return taken;
    }

    void Clear()
    {
        step = nullptr;
        if (callback)
            callback = nullptr;
    }

    // The common case, kept apart from std::function so that registering, taking and
    // calling it never touch one.
    struct Direct {
        StepFn step;
        RoutineBase* target;
        uint64_t id;
        void operator()() const { step(target, id); }
    };
    bool IsDirect() const { return step != nullptr; }
    // Only for a direct continuation: moves it out and leaves this one empty.
    Direct TakeDirect() { return {std::exchange(step, nullptr), target, id}; }
    void SetDirect(StepFn stepFn, RoutineBase* routine, uint64_t useId)
    {
        step = stepFn;
        target = routine;
        id = useId;
        if (callback)
            callback = nullptr;
    }

    // Replaces the continuation (a second registration replaces the first).
    void Set(Continuation&& other)
    {
        step = other.step;
        target = other.target;
        id = other.id;
        if (callback || other.callback)
            callback = std::move(other.callback);
    }

private:
    StepFn step = nullptr;
    RoutineBase* target = nullptr;
    uint64_t id = 0;
    std::function<void()> callback;
};

} // namespace Zarn::Tasks
