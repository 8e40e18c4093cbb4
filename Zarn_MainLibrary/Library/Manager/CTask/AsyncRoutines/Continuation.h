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

    // The common case: a step of one use of a routine.
    struct Direct {
        StepFn step = nullptr;
        RoutineBase* target = nullptr;
        uint64_t id = 0;
        void operator()() const { step(target, id); }
    };

    Continuation() = default;
    Continuation(std::nullptr_t) {}
    Continuation(StepFn stepFn, RoutineBase* routine, uint64_t useId) : direct{stepFn, routine, useId} {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Continuation> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::invocable<F&>)
    Continuation(F&& function) : callback(std::forward<F>(function))
    {
    }

    explicit operator bool() const { return direct.step || callback; }

    void operator()() const
    {
        if (direct.step)
            direct();
        else if (callback)
            callback();
    }

    bool IsDirect() const { return direct.step != nullptr; }
    const Direct& AsDirect() const { return direct; }
    // Moves the callback out (none for a direct continuation).
    std::function<void()> TakeCallback() { return std::exchange(callback, nullptr); }

private:
    Direct direct;
    std::function<void()> callback;
};

} // namespace Zarn::Tasks
