#pragma once
// The root of a UI: the elements below a canvas are laid out in its rectangle. A root canvas in
// screen space covers the screen: its rectangle is the screen size divided by its scale factor
// (which its CanvasScaler computes) and its scale is that factor. Canvases are brought up to
// date once a frame, in their LateUpdate, or at once by ForceUpdateCanvases: scale factor,
// rectangle, then the layout of every element below (see LayoutRebuilder).
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;     // the camera that draws a screen-space-camera canvas
    float planeDistance = 100;
    int sortingOrder = 0;
    float referencePixelsPerUnit = 100;

    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float value) { scaleFactor_ = value > 0 ? value : 0.0001f; }

    RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }
    // No canvas above this one.
    bool isRootCanvas() const;
    // The outermost canvas this one is part of (itself when it is a root).
    Canvas& rootCanvas();

    // Brings every enabled root canvas up to date now.
    static void ForceUpdateCanvases();
    // Brings this canvas up to date (its root's, for a nested canvas).
    void UpdateCanvas();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    float scaleFactor_ = 1;
};

// The nearest canvas on the object or above it; none when there is none.
Canvas* FindCanvasAbove(const SceneObject& object);

} // namespace Engine::UI
