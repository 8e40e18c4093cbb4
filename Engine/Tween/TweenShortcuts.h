#pragma once
// Tweens of the common properties of a transform, each with its object as the target and its
// property named (world, local and anchored positions are one property: they move the same
// thing), so that a second tween of the same property of the same object replaces the first.
#include "Engine/Scene/Transform.h"
#include "Engine/Tween/Tween.h"

namespace Engine {

inline Tween DOScale(Transform& t, Vector3 end, float duration)
{
    return Tweens::To<Vector3>([&t] { return t.localScale; }, [&t](Vector3 s) { t.localScale = s; }, end, duration, &t,
                               TweenProperty::Scale);
}

inline Tween DOScale(Transform& t, float end, float duration) { return DOScale(t, Vector3{end, end, end}, duration); }

inline Tween DOMove(Transform& t, Vector3 end, float duration)
{
    return Tweens::To<Vector3>([&t] { return t.position(); }, [&t](Vector3 p) { t.setPosition(p); }, end, duration, &t,
                               TweenProperty::Position);
}

inline Tween DOLocalMove(Transform& t, Vector3 end, float duration)
{
    return Tweens::To<Vector3>([&t] { return t.localPosition; }, [&t](Vector3 p) { t.localPosition = p; }, end, duration,
                               &t, TweenProperty::Position);
}

} // namespace Engine
