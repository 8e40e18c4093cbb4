#include "Engine/Core/Time.h"

#include <chrono>

namespace Engine {
namespace {

double SteadyNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<IClock>& ClockSlot()
{
    static std::shared_ptr<IClock> clock = std::make_shared<SteadyClock>();
    return clock;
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

Time::State& Time::state()
{
    static State s;
    return s;
}

float Time::realtimeSinceStartup()
{
    return static_cast<float>(Clock().Now() - state().startReal);
}

void Time::SetClock(std::shared_ptr<IClock> clock)
{
    ClockSlot() = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    Reset();
}

IClock& Time::Clock() { return *ClockSlot(); }

void Time::BeginFrame()
{
    State& s = state();
    IClock& clock = Clock();
    clock.BeginFrame();
    double now = clock.Now();
    if (s.frameCount < 0) {
        s.startReal = now;
        s.lastReal = now;
    }
    s.unscaledDeltaTime = now - s.lastReal;
    s.lastReal = now;
    s.deltaTime = s.unscaledDeltaTime * s.timeScale;
    s.unscaledTime += s.unscaledDeltaTime;
    s.time += s.deltaTime;
    ++s.frameCount;
}

void Time::Reset()
{
    state() = State{};
    double now = Clock().Now();
    state().startReal = now;
    state().lastReal = now;
}

} // namespace Engine
