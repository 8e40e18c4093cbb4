#pragma once
// Per-object routines: a coroutine that belongs to a component and waits on the frame loop.
// RoutineRunner::Start runs it at once up to its first wait; after that it is resumed in the
// frame's routine phase (after every Update): a WaitForNextFrame in the next frame, a
// WaitForSeconds in the first frame at or past the wait's end in scaled game time, and never in
// the frame the wait began. A routine is stopped, without running any further, when its
// component is destroyed or its scene object stops being active in the hierarchy (checked when
// it is due); an exception out of its body is logged and ends it. Nobody awaits these routines:
// they are the component's own business.
//
//   Engine::Routine ResetLater(MyComponent* self)
//   {
//       co_await Engine::WaitForSeconds{0.5f};
//       self->Reset();
//   }
//   Engine::RoutineRunner::Start(*this, ResetLater(this));
//
// A routine may wait for another one: `co_await Other();` runs Other at once, inside the
// waiting one, and goes on when Other ends (an exception out of Other comes out of the
// co_await). The inner routine belongs to the outer one: stopping the outer stops both.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "Engine/Scene/Component.h"

namespace Engine {

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // At its end a routine that another one waits for goes straight on with that one.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        promise_type() = default;
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;
        ~promise_type()
        {
            if (child)
                child.destroy();
        }
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        bool waitsForTime = false;
        float resumeAt = 0;  // scaled time, when waitsForTime
        int suspendedFrame = 0;
        bool suspendedInFrame = false;
        std::exception_ptr error;
        Handle child;   // the routine this one waits for, owned
        Handle parent;  // the routine that waits for this one
    };

    // Waiting for another routine.
    struct Awaiter {
        Handle child;
        Handle parent;
        bool await_ready() const noexcept { return !child; }
        Handle await_suspend(Handle waiting) noexcept
        {
            parent = waiting;
            waiting.promise().child = child;
            child.promise().parent = waiting;
            return child; // run it now
        }
        void await_resume()
        {
            if (!parent)
                return;
            std::exception_ptr error = child.promise().error;
            parent.promise().child = {};
            child.destroy();
            if (error)
                std::rethrow_exception(error);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{Release(), {}}; }

    // The innermost routine that the one of `h` waits for (h itself when it waits for none):
    // the one a wait suspended and the one to resume.
    static Handle Innermost(Handle h)
    {
        while (h && h.promise().child)
            h = h.promise().child;
        return h;
    }

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine()
    {
        if (handle_)
            handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept
{
    if (Handle parent = h.promise().parent)
        return parent;
    return std::noop_coroutine();
}

namespace RoutineDetail {
void MarkSuspended(Routine::promise_type& promise, bool forTime, float seconds);
}

struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { RoutineDetail::MarkSuspended(h.promise(), false, 0); }
    void await_resume() const noexcept {}
};

// Scaled game time: it runs slower or faster with the time scale and stops at scale 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { RoutineDetail::MarkSuspended(h.promise(), true, seconds); }
    void await_resume() const noexcept {}
};

class RoutineRunner {
public:
    // Starts the routine on the component and runs it to its first wait. A component whose
    // object is not active cannot start one (logged). Returns the routine's id, or 0 when it
    // was not started or has already finished.
    static uint64_t Start(Component& owner, Routine routine);
    // Ends the routine (a routine may stop itself; it ends at its next wait). False when it had
    // already ended.
    static bool Stop(uint64_t id);
    static void StopAll(const Component& owner);
    // The owner's routines that have not ended.
    static int Count(const Component& owner);
};

} // namespace Engine
