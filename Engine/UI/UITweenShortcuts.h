#pragma once
// Tweens of the common properties of the UI components, in the same manner as the transform's
// (see TweenShortcuts.h): each with its component as the target and its property named, so that
// a second tween of the same property replaces the first.
#include "Engine/Tween/TweenShortcuts.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"

namespace Engine {

inline Tween DOFade(UI::Graphic& g, float endAlpha, float duration)
{
    return Tweens::To<float>([&g] { return g.color().a; },
        [&g](float a) {
            Color c = g.color();
            c.a = a;
            g.setColor(c);
        },
        endAlpha, duration, &g, TweenProperty::Alpha);
}

inline Tween DOFade(UI::CanvasGroup& group, float endAlpha, float duration)
{
    return Tweens::To<float>([&group] { return group.alpha(); }, [&group](float a) { group.setAlpha(a); }, endAlpha,
                             duration, &group, TweenProperty::Alpha);
}

inline Tween DOColor(UI::Graphic& g, Color end, float duration)
{
    return Tweens::To<Color>([&g] { return g.color(); }, [&g](Color c) { g.setColor(c); }, end, duration, &g,
                             TweenProperty::Color);
}

inline Tween DOAnchorPos(UI::RectTransform& t, Vector2 end, float duration)
{
    return Tweens::To<Vector2>([&t] { return t.anchoredPosition(); }, [&t](Vector2 p) { t.setAnchoredPosition(p); }, end,
                               duration, &t, TweenProperty::Position);
}

inline Tween DOValue(UI::Slider& s, float end, float duration)
{
    return Tweens::To<float>([&s] { return s.value(); }, [&s](float v) { s.setValue(v); }, end, duration, &s,
                             TweenProperty::Value);
}

} // namespace Engine
