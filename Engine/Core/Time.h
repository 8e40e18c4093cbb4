#pragma once
// Frame clocks. The clocks read their source once at the start of every frame (the frame's
// Clocks phase) and derive the scaled and unscaled clocks from it; tests inject a fixed-step
// source.
#include <memory>

#include "Engine/Core/Connection.h"

namespace Engine {

class FrameHooks;

// A source of real time in seconds. BeginFrame is called once at the start of every frame,
// before Now is read for that frame.
class IClock {
public:
    virtual ~IClock() = default;
    virtual void BeginFrame() {}
    virtual double Now() const = 0;
};

// Wall-clock time since the source was made.
class SteadyClock final : public IClock {
public:
    SteadyClock();
    double Now() const override;

private:
    double origin_;
};

// Advances by a fixed step at every frame after the first one: frame n reads n * step.
class FixedStepClock final : public IClock {
public:
    explicit FixedStepClock(double step) : step_(step) {}
    void BeginFrame() override;
    double Now() const override { return now_; }
    void SetStep(double step) { step_ = step; }
    // Moves real time on outside the frame loop (for example a long stall).
    void Advance(double seconds) { now_ += seconds; }

private:
    double step_;
    double now_ = 0;
    bool started_ = false;
};

// The clocks every script reads. Values change only between frames.
class Time {
public:
    static float time() { return static_cast<float>(state().time); }
    static float unscaledTime() { return static_cast<float>(state().unscaledTime); }
    static float deltaTime() { return static_cast<float>(state().deltaTime); }
    static float unscaledDeltaTime() { return static_cast<float>(state().unscaledDeltaTime); }
    static float timeScale() { return static_cast<float>(state().timeScale); }
    static void setTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
    // Real time since start-up, read live from the clock source.
    static float realtimeSinceStartup();
    static int frameCount() { return state().frameCount; }

    // A new source starts the clocks again from its present reading.
    static void SetClock(std::shared_ptr<IClock> clock);
    static IClock& Clock();
    static void BeginFrame();
    static void Reset();

    // What one engine's clocks hold; the owner of the engine's services keeps it, and it hooks
    // BeginFrame into the frame.
    struct State {
        explicit State(FrameHooks& frame);
        std::shared_ptr<IClock> source;
        double time = 0;
        double unscaledTime = 0;
        double deltaTime = 0;
        double unscaledDeltaTime = 0;
        double timeScale = 1;
        double lastReal = 0;
        double startReal = 0;
        int frameCount = -1;
        Connection hook;
    };

private:
    static State& state();
};

} // namespace Engine
