#include "Engine/Tween/Tween.h"

#include <algorithm>
#include <vector>

#include "Engine/Core/Time.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {
namespace {

using TweenDetail::Core;

struct Module {
    std::vector<std::shared_ptr<Core>> tweens;
    uint64_t pump = 0;
};

Module& module()
{
    static Module m;
    return m;
}

void End(Core& t, bool complete)
{
    if (t.ended)
        return;
    t.ended = true;
    if (!complete || !t.TargetAlive())
        return;
    Runtime::Guard([&t] { t.Apply(1); });
    if (auto done = t.onComplete)
        Runtime::Guard(done);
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
    bool createdThisFrame = t->createdFrame == runtime.frame() && runtime.inFrame();
    t->createdFrame = -1;
    if (t->duration > 0) {
        if (createdThisFrame)
            return;
        t->elapsed = std::min(t->elapsed + Time::deltaTime(), t->duration);
    }
    float progress = t->duration > 0 ? t->elapsed / t->duration : 1;
    Runtime::Guard([&] { t->Apply(Evaluate(t->ease, progress)); });
    if (auto step = t->onUpdate; step && t->TargetAlive())
        Runtime::Guard(step);
    if (progress >= 1 && !t->ended) {
        t->ended = true;
        if (auto done = t->onComplete; done && t->TargetAlive())
            Runtime::Guard(done);
    }
}

void Pump()
{
    auto& m = module();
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
    if (!m.pump || !runtime.HasPump(m.pump)) {
        // A new runtime (or one reset by a test): the tweens of the old one go with it.
        m.tweens.clear();
        m.pump = runtime.AddPump(FramePhase::Tweens, Pump);
    }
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

Tween& Tween::From()
{
    if (auto c = core_.lock(); c && !c->ended && c->TargetAlive())
        Runtime::Guard([&] { c->Reverse(); });
    return *this;
}

Tween& Tween::Pause()
{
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

} // namespace Engine
