#pragma once
// Easing curves: progress in 0..1 to eased progress (the back curves leave 0..1 on the way).
// Unset stands for the module's default ease, OutQuad.
#include <cmath>

namespace Engine {

enum class Ease {
    Unset,
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

inline constexpr Ease DefaultEase = Ease::OutQuad;

inline float Evaluate(Ease ease, float t)
{
    constexpr float c1 = 1.70158f;      // the standard overshoot of the back curves
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1;
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    switch (ease == Ease::Unset ? DefaultEase : ease) {
    case Ease::Unset:
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    return t;
}

} // namespace Engine
