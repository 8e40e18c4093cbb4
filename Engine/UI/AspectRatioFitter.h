#pragma once
// Keeps its element at an aspect ratio (width / height) by resizing one side from the other, or
// by fitting it into (or around) its parent. On the object of a root canvas it changes nothing:
// the canvas drives that rectangle.
#include "Engine/Scene/Component.h"
#include "Engine/UI/Layout.h"

namespace Engine::UI {

class AspectRatioFitter : public Component, public ILayoutController {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return aspectMode_; }
    void setAspectMode(AspectMode mode);
    float aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(float ratio);

    void SetLayoutHorizontal() override { Apply(); }
    void SetLayoutVertical() override { Apply(); }
    void OnEnable() override { Apply(); }

private:
    void Apply();

    AspectMode aspectMode_ = AspectMode::None;
    float aspectRatio_ = 1;
};

} // namespace Engine::UI
