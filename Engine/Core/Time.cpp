/*
 * Turns one clock reading per frame into the scaled and unscaled times that scripts read.
 * BeginFrame takes the difference from the previous reading; SetClock and Reset set the baseline
 * it is measured from.
 */
#include "Engine/Core/Time.h"

#include <chrono>

#include "Engine/Core/FrameHooks.h"

namespace Engine {
namespace {

double SteadyNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SteadyClock::SteadyClock() : origin_(SteadyNow()) {}

double SteadyClock::Now() const { return SteadyNow() - origin_; }

void FixedStepClock::BeginFrame()
{
    if (started_)
        now_ += step_;
    started_ = true;
}

Time::State::State(FrameHooks& frame)
    : source(std::make_shared<SteadyClock>()), hook(frame.Add(FramePhase::Clocks, [] { Time::BeginFrame(); }))
{
}

float Time::realtimeSinceStartup()
{
    return static_cast<float>(Clock().Now() - state().startReal);
}

void Time::SetClock(std::shared_ptr<IClock> clock)
{
    state().source = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    Reset();
}

IClock& Time::Clock() { return *state().source; }

void Time::BeginFrame()
{
    State& s = state();
    IClock& clock = Clock();
    clock.BeginFrame();
    double now = clock.Now();
    // frameCount is -1 until the first frame; rebasing there makes its deltas 0, however long has
    // passed since Reset.
    if (s.frameCount < 0) {
        s.startReal = now;
        s.lastReal = now;
    }
    s.unscaledDeltaTime = now - s.lastReal;
    s.lastReal = now;
    // At scale 0.5 a frame of 0.02 s adds 0.02 to unscaledTime and 0.01 to time; at scale 0 time
    // stands still.
    s.deltaTime = s.unscaledDeltaTime * s.timeScale;
    s.unscaledTime += s.unscaledDeltaTime;
    s.time += s.deltaTime;
    ++s.frameCount;
}

void Time::Reset()
{
    State& s = state();
    s.time = s.unscaledTime = s.deltaTime = s.unscaledDeltaTime = 0;
    s.timeScale = 1;
    s.frameCount = -1;
    double now = Clock().Now();
    s.startReal = now;
    s.lastReal = now;
}

} // namespace Engine
