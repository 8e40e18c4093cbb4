#pragma once
// The phases of one frame, in the order the runtime runs them, and the calls hooked into each:
//   Clocks      the clocks advance
//   Input       input events
//   Starts      pending Starts
//   Async       completions of asynchronous work, delivered on the main thread
//   Update      Update of every component, in the order they were added
//   Routines    per-object routines
//   Tweens      tweens
//   LateUpdate  LateUpdate of every component
//   Destroys    deferred destroys
// and, outside the frame, Quit: after the quit notifications, and again at the end of the
// process once every object is gone, so that what the last handlers stored is kept.
//
// A service hooks itself in where it belongs and holds the connection for as long as it lives;
// nothing below the scene needs to know the runtime. Each call is guarded: what it throws is
// logged and the phase goes on.
#include <array>
#include <cstddef>
#include <functional>

#include "Engine/Core/Connection.h"
#include "Engine/Core/Event.h"

namespace Engine {

enum class FramePhase { Clocks, Input, Starts, Async, Update, Routines, Tweens, LateUpdate, Destroys, Quit };

class FrameHooks {
public:
    static FrameHooks& I();

    // Hooks the call in after the ones already in its phase; one hooked in while its phase
    // runs is called in that run too, after the others.
    [[nodiscard]] Connection Add(FramePhase phase, std::function<void()> call);
    // Runs the calls of the phase that are connected, in their order, each once. A call
    // disconnected during the run (by another, or by itself) is not made again; it is let go
    // once the run has ended. A phase that is already running (a call that steps the frame
    // again) is not run a second time inside itself: the inner run does nothing.
    void Run(FramePhase phase);
    size_t count(FramePhase phase) const { return Slot(phase).calls.listenerCount(); }

private:
    static constexpr size_t kPhases = static_cast<size_t>(FramePhase::Quit) + 1;
    struct Phase {
        Event<> calls;
        bool running = false;
    };
    Phase& Slot(FramePhase phase) { return phases_[static_cast<size_t>(phase)]; }
    const Phase& Slot(FramePhase phase) const { return phases_[static_cast<size_t>(phase)]; }

    std::array<Phase, kPhases> phases_;
};

} // namespace Engine
