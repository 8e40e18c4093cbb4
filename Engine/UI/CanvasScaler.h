#pragma once
// Computes the scale factor of the canvas on its object. With ScaleWithScreenSize and
// MatchWidthOrHeight, the factor blends the width ratio and the height ratio of the screen to
// the reference resolution in log space: 0 matches the width, 1 the height.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"

namespace Engine::UI {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;              // ConstantPixelSize
    float referencePixelsPerUnit = 100;

    // The factor for a screen of the size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
};

} // namespace Engine::UI
