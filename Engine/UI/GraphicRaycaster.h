#pragma once
// The raycaster of a canvas: hits the graphics whose nearest canvas is this one, where the
// screen point lies inside the graphic's rectangle, the graphic is a raycast target and is
// enabled on an active object, and no raycast filter on the graphic's object or above it
// turns the point down. A canvas group on the way up that does not block raycasts hides the
// graphic (groups above one that ignores its parent groups do not count).
//
// Screen-space canvases cover the screen, so a screen point lands on them the same way with
// or without their camera; world-space canvases need a camera's projection and are not hit.
// A hit's depth is the graphic's place in the drawing order of its root canvas (later siblings
// and children draw on top); its sorting order is the root canvas's.
#include <vector>

#include "Engine/Input/Raycaster.h"

namespace Engine::UI {

class GraphicRaycaster : public Input::Raycaster {
public:
    void Raycast(Input::PointerEventData& eventData, std::vector<Input::RaycastResult>& results) override;
    // The camera of a canvas drawn by a camera; none for one drawn over the screen.
    Ref<Camera> eventCamera() const override;
};

} // namespace Engine::UI
