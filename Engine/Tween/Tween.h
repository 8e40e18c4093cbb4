#pragma once
// The tweening module: a tween moves one property from a start value to an end value over a
// duration of scaled game time, along an ease. Tweens advance in the frame's tween phase; a
// tween made during a frame starts counting at the next frame (the frame's time step was spent
// before it existed), and one with a duration of 0 or less completes at its first step. The
// step callback runs after every step, the completion callback once at the end.
//
// A tween may name a target object: when the target is destroyed the tween stops silently (no
// more steps, no completion), and Tweens::Kill(target) stops every tween of the target. A
// tween of a target may also name the property it drives: one property of one target has one
// tween, so making a second one kills the first without completing it (the newer tween takes
// the property over from wherever the older one left it).
//
// A tween may loop: it plays its pass (start to end over the duration) a number of times, or
// without end with -1. Restart jumps back to the start for each pass, Yoyo plays every second
// pass backwards, Incremental moves start and end on by the distance of one pass each time.
// The step-complete callback runs at the end of every pass, the completion callback after the
// last one (never, for endless loops). A step-complete callback that pauses the tween leaves it
// exactly at the end of the pass that finished; the rest of that frame's time is dropped.
#include <cstdint>
#include <functional>
#include <memory>

#include "Engine/Math/Color.h"
#include "Engine/Math/Ease.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Object.h"

namespace Engine {

namespace TweenDetail {
struct Core;
}

enum class LoopType { Restart, Yoyo, Incremental };

// A handle to a tween; every call on a tween that has ended does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<TweenDetail::Core> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease ease);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // Runs at the end of each pass (see the loops above).
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Turns the tween around: the end value it was made with becomes its start, the property's
    // current value its end, and the property takes the start value at once.
    Tween& From();
    Tween& Pause();
    Tween& Play();
    // Ends the tween; with complete, the property first takes its end value and the completion
    // callback runs.
    void Kill(bool complete = false);

    bool IsActive() const;
    bool IsPlaying() const;
    // Time into the current pass, and the length of one pass.
    float Elapsed() const;
    float Duration() const;
    // Passes finished so far.
    int CompletedLoops() const;

private:
    std::weak_ptr<TweenDetail::Core> core_;
};

// The property a tween drives, for the one-tween-per-property rule; None opts out.
enum class TweenProperty { None, Alpha, Color, Scale, Position, Value };

class Tweens {
public:
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration,
                    const Object* target = nullptr, TweenProperty property = TweenProperty::None);

    // Stops every tween of the target (completing them first with complete); the number stopped.
    static int Kill(const Object& target, bool complete = false);
    static int KillAll(bool complete = false);
    // Tweens that have not ended.
    static int ActiveCount();

    // Starts a tween of a kind made elsewhere (a path), under the rules above.
    static Tween Add(std::shared_ptr<TweenDetail::Core> core);
};

namespace TweenDetail {

struct Core {
    virtual ~Core() = default;
    virtual void Apply(float eased) = 0;
    virtual void Reverse() = 0;
    // Moves start and end on by one pass, for incremental loops (values without a distance
    // stay where they are).
    virtual void Increment() {}

    std::weak_ptr<LifeToken> target;
    const Object* targetKey = nullptr;
    TweenProperty property = TweenProperty::None;
    float duration = 0;
    float elapsed = 0;
    Ease ease = Ease::Unset;
    bool playing = true;
    bool ended = false;
    int createdFrame = -1; // the frame it was made in, while that frame runs; -1 otherwise
    int loops = 1;         // -1: without end
    LoopType loopType = LoopType::Restart;
    int completedLoops = 0;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onStepComplete;

    bool TargetAlive() const { return !targetKey || (!target.expired() && target.lock()->alive); }
};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline Color Lerp(Color a, Color b, float t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

template <class T>
struct Typed final : Core {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{};
    T end{};
    void Apply(float eased) override { set(Lerp(start, end, eased)); }
    void Reverse() override
    {
        T current = get();
        start = end;
        end = current;
        set(start);
    }
    void Increment() override
    {
        if constexpr (requires(T a) { a + (a - a); }) {
            T distance = end - start;
            start = end;
            end = end + distance;
        }
    }
};

} // namespace TweenDetail

template <class T>
Tween Tweens::To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration,
                 const Object* target, TweenProperty property)
{
    auto core = std::make_shared<TweenDetail::Typed<T>>();
    core->start = getter();
    core->end = endValue;
    core->get = std::move(getter);
    core->set = std::move(setter);
    core->duration = duration;
    if (target) {
        core->targetKey = target;
        core->target = target->Life();
        core->property = property;
    }
    return Add(std::move(core));
}

} // namespace Engine
