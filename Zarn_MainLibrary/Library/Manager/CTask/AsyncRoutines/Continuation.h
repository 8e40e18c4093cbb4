#pragma once
// The one continuation of a routine. Nearly always it steps one use of another routine (an
// awaiting body, a combinator), which is kept as a plain function, the routine and the id of
// that use: no std::function on the hot path, and a completion that arrives after that use
// ended steps nothing. Any other callback is kept as a std::function.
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
    Continuation(StepFn step, RoutineBase* target, uint64_t id) : step_(step), target_(target), id_(id) {}
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Continuation> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::invocable<F&>)
    Continuation(F&& callback) : callback_(std::forward<F>(callback))
    {
    }

    explicit operator bool() const { return step_ || callback_; }

    void operator()() const
    {
        if (step_)
            step_(target_, id_);
        else if (callback_)
            callback_();
    }

    // Moves the continuation out and leaves this one empty.
    Continuation Take()
    {
        Continuation taken;
        taken.step_ = std::exchange(step_, nullptr);
        taken.target_ = target_;
        taken.id_ = id_;
        if (callback_)
            taken.callback_ = std::exchange(callback_, nullptr);
        return taken;
    }

    void Clear()
    {
        step_ = nullptr;
        if (callback_)
            callback_ = nullptr;
    }

    // The common case, kept apart from std::function so that registering, taking and
    // calling it never touch one.
    struct Direct {
        StepFn step;
        RoutineBase* target;
        uint64_t id;
        void operator()() const { step(target, id); }
    };
    bool IsDirect() const { return step_ != nullptr; }
    // Only for a direct continuation: moves it out and leaves this one empty.
    Direct TakeDirect() { return {std::exchange(step_, nullptr), target_, id_}; }
    void SetDirect(StepFn step, RoutineBase* target, uint64_t id)
    {
        step_ = step;
        target_ = target;
        id_ = id;
        if (callback_)
            callback_ = nullptr;
    }

    // Replaces the continuation (a second registration replaces the first).
    void Set(Continuation&& other)
    {
        step_ = other.step_;
        target_ = other.target_;
        id_ = other.id_;
        if (callback_ || other.callback_)
            callback_ = std::move(other.callback_);
    }

private:
    StepFn step_ = nullptr;
    RoutineBase* target_ = nullptr;
    uint64_t id_ = 0;
    std::function<void()> callback_;
};

} // namespace Zarn::Tasks
