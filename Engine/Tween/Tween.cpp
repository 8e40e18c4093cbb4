/*
 * Keeps the list of tweens and moves them on in the frame's tween phase. Pump steps a copy of the
 * list, Step turns time into passes and progress, and ApplyPass eases the progress and hands it to
 * the core. A tween that ends is only flagged, and Pump drops the flagged ones after its steps.
 * The list owns the cores; a Tween handle holds a weak pointer and must lock it first.
 */
#include "Engine/Tween/Tween.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {
namespace {

using TweenDetail::Core;

void Pump();

struct Module {
    std::vector<std::shared_ptr<Core>> tweens;
    Connection pump = FrameHooks::I().Add(FramePhase::Tweens, Pump);
};

// Made with the first tween, and pumped from then on.
Module& module() { return ModuleStates::I().Get<Module>(); }

void End(Core& t, bool complete)
{
    if (t.ended)
        return;
    // Flagged before the setter and the callback run, so a Kill from inside them returns at once.
    t.ended = true;
    if (!complete || !t.TargetAlive())
        return;
    Log::Guard([&t] { t.Apply(1); });
    if (auto done = t.onComplete)
        Log::Guard(done);
}

// The value at the point of the current pass; every second pass of a yoyo runs backwards.
void ApplyPass(Core& t, float progress)
{
    // completedLoops counts the passes before this one: in the second it is 1, so progress 0.25 is
    // eased at 0.75. Callers must therefore apply a pass before counting it.
    bool backward = t.loopType == LoopType::Yoyo && t.completedLoops % 2 == 1;
    Log::Guard([&] { t.Apply(Evaluate(t.ease, backward ? 1 - progress : progress)); });
}

void Notify(const Core& t, const std::function<void()>& callback)
{
    if (auto call = callback; call && t.TargetAlive())
        Log::Guard(call);
}

// The last pass has ended (its end value applied): the step callback may still kill the tween
// before it completes.
void Finish(Core& t)
{
    Notify(t, t.onUpdate);
    if (t.ended)
        return;
    // With the flag set first, a Kill in either callback below does nothing and completion runs
    // once.
    t.ended = true;
    Notify(t, t.onStepComplete);
    Notify(t, t.onComplete);
}

void Step(const std::shared_ptr<Core>& t)
{
    if (t->ended || !t->playing)
        return;
    if (!t->TargetAlive()) {
        t->ended = true; // its target is gone: stop without a word
        return;
    }
    Runtime& runtime = Runtime::I();
    // Read before the mark is cleared, so only the first step can be held back; a duration of 0 or
    // less still ends in that step.
    bool createdThisFrame = t->createdFrame == runtime.frame() && runtime.inFrame();
    t->createdFrame = -1;
    if (t->duration <= 0) {
        // Nothing to play: one pass that ends at once, whatever the loops.
        ApplyPass(*t, 1);
        ++t->completedLoops;
        Finish(*t);
        return;
    }
    if (createdThisFrame)
        return;
    t->elapsed += Time::deltaTime();
    // A long frame can finish several passes: with a duration of 0.5, an elapsed 1.2 ends two and
    // leaves 0.2 for the third.
    while (t->elapsed >= t->duration) {
        ApplyPass(*t, 1);
        ++t->completedLoops;
        // A loop count of 0 also ends after one pass, since the check follows the increment.
        if (t->loops >= 0 && t->completedLoops >= t->loops) {
            t->elapsed = t->duration;
            Finish(*t);
            return;
        }
        t->elapsed -= t->duration;
        if (t->loopType == LoopType::Incremental)
            Log::Guard([&] { t->Increment(); });
        Notify(*t, t->onStepComplete);
        if (t->ended)
            return;
        if (!t->playing) {
            // Paused at the end of the pass: it rests there.
            t->elapsed = 0;
            Notify(*t, t->onUpdate);
            return;
        }
    }
    ApplyPass(*t, t->elapsed / t->duration);
    Notify(*t, t->onUpdate);
}

void Pump()
{
    auto& m = module();
    // Callbacks may add tweens and so move the list's storage; the copy stays valid, and the new
    // ones wait for the next pump.
    auto present = m.tweens;
    for (const auto& t : present)
        Step(t);
    std::erase_if(m.tweens, [](const std::shared_ptr<Core>& t) { return t->ended; });
}

} // namespace

Tween Tweens::Add(std::shared_ptr<Core> core)
{
    auto& m = module();
    Runtime& runtime = Runtime::I();
    // The older tween is flagged without any callback. Tweens with no target, or with None,
    // replace nothing.
    if (core->targetKey && core->property != TweenProperty::None)
        for (const auto& t : m.tweens)
            if (!t->ended && t->targetKey == core->targetKey && t->property == core->property)
                t->ended = true;
    core->createdFrame = runtime.inFrame() ? runtime.frame() : -1;
    m.tweens.push_back(core);
    return Tween(core);
}

int Tweens::Kill(const Object& target, bool complete)
{
    int n = 0;
    // A completion callback can add tweens; they are not in this copy, so they survive the call.
    auto present = module().tweens;
    for (const auto& t : present)
        if (!t->ended && t->targetKey == &target) {
            End(*t, complete);
            ++n;
        }
    return n;
}

int Tweens::KillAll(bool complete)
{
    int n = 0;
    auto present = module().tweens;
    for (const auto& t : present)
        if (!t->ended) {
            End(*t, complete);
            ++n;
        }
    return n;
}

int Tweens::ActiveCount()
{
    const auto& tweens = module().tweens;
    // Ended tweens stay listed until Pump clears them, so the size of the list could be too high.
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const auto& t) { return !t->ended; }));
}

Tween& Tween::SetEase(Ease ease)
{
    if (auto c = core_.lock())
        c->ease = ease;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback)
{
    if (auto c = core_.lock())
        c->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (auto c = core_.lock())
        c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback)
{
    if (auto c = core_.lock())
        c->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    if (auto c = core_.lock()) {
        c->loops = loops < 0 ? -1 : loops;
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::From()
{
    // Reverse may read and write the property, hence the check that the target is alive.
    if (auto c = core_.lock(); c && !c->ended && c->TargetAlive())
        Log::Guard([&] { c->Reverse(); });
    return *this;
}

Tween& Tween::Pause()
{
    // Step leaves a paused tween before adding time, so Play goes on from the same elapsed.
    if (auto c = core_.lock())
        c->playing = false;
    return *this;
}

Tween& Tween::Play()
{
    if (auto c = core_.lock())
        c->playing = true;
    return *this;
}

void Tween::Kill(bool complete)
{
    if (auto c = core_.lock())
        End(*c, complete);
}

bool Tween::IsActive() const
{
    auto c = core_.lock();
    return c && !c->ended;
}

bool Tween::IsPlaying() const
{
    auto c = core_.lock();
    return c && !c->ended && c->playing;
}

float Tween::Elapsed() const
{
    auto c = core_.lock();
    return c ? c->elapsed : 0;
}

float Tween::Duration() const
{
    auto c = core_.lock();
    return c ? c->duration : 0;
}

int Tween::CompletedLoops() const
{
    auto c = core_.lock();
    return c ? c->completedLoops : 0;
}

} // namespace Engine
