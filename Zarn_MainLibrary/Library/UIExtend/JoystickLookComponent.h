#pragma once
// A look pad: one finger dragging over it reports look deltas, two fingers pinching and the
// mouse wheel report zoom steps, and a click without a drag goes through to everything under
// it. Positions are screen pixels.
//
// The one-finger look delta is the first pointer's movement since the previous late frame,
// divided by 100, reported once per late frame through onDrag while the drag lasts (also when
// it is (0, 0)). A pinch step is the change of the fingers' distance divided by 50, positive as
// they close. `state` counts the pointers down (0, 1, 2, more); -1 blocks the pad until every
// pointer is up, after the first of two fingers is lifted (lifting the second resumes the
// one-finger drag), and after the pad was disabled, so the first press after it is enabled
// again reports nothing.
#include <array>
#include <functional>

#include "Engine/Input/EventHandlers.h"
#include "Engine/Math/Math.h"
#include "Engine/UI/Graphic.h"

class JoystickLookComponent : public Engine::UI::Graphic,
                              public Engine::Input::IPointerClickHandler,
                              public Engine::Input::IBeginDragHandler,
                              public Engine::Input::IDragHandler,
                              public Engine::Input::IEndDragHandler,
                              public Engine::Input::IPointerDownHandler,
                              public Engine::Input::IPointerUpHandler,
                              public Engine::Input::IScrollHandler {
public:
    std::function<void(bool)> onDragState;
    std::function<void(Engine::Vector2)> onDrag;
    std::function<void(float)> onPinch;

private:
    Engine::Vector2 lastDragPoint;
    Engine::Vector2 dragPointCount;
    bool isDragOne = false;
    bool isDragTwo = false;
    int pointerNum = 0;
    std::array<int, 2> pointers{};
    std::array<Engine::Vector2, 2> pointerPositions{};
    float fingerDistance = 0;
    int state = 0;

public:
    void LateUpdate() override;
    void OnDisable() override;

    void OnPointerClick(Engine::Input::PointerEventData& eventData) override;
    void OnBeginDrag(Engine::Input::PointerEventData& eventData) override;
    void OnDrag(Engine::Input::PointerEventData& eventData) override;
    void OnEndDrag(Engine::Input::PointerEventData& eventData) override;
    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnScroll(Engine::Input::PointerEventData& eventData) override;
};
