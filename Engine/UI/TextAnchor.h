#pragma once
// Where a text sits in its rectangle: upper, middle or lower row, each left, centre or right.
#include <array>
#include <string_view>

namespace Engine::UI {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The anchors' names in templates, in the order of their values.
inline constexpr std::array<std::string_view, 9> TextAnchorNames{
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

} // namespace Engine::UI
