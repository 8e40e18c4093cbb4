#pragma once
// A virtual movement joystick. It is a scroll rect whose content is the knob: a drag moves the
// knob with the pointer, within mRadius of the centre, and reports the deflection through
// onMove on every drag step, in the local units of the rect transforms (canvas units):
// the knob's position divided by the radius (at most length 1), or its unit direction with
// ConstantSpeed. A press moves the whole joystick to the press point unless FixedPostion;
// a release or the end of a drag puts it back with the knob centred. The end of a movement is
// told by onDragState(false), not by a zero deflection.
//
// FreeAlpha below 1 makes the idle joystick that transparent (through a canvas group) and
// fades it in over 0.35 s while it is dragged. The optional direction marker JoyTouchDir
// points from the centre toward the knob and is faded in (0.3 s) only while dragging.
#include <functional>

#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/ScrollRect.h"

class JoystickComponent : public Engine::UI::ScrollRect,
                          public Engine::Input::IPointerDownHandler,
                          public Engine::Input::IPointerUpHandler {
public:
    Engine::Ref<Engine::UI::RectTransform> JoyBg;
    Engine::Ref<Engine::UI::Image> JoyTouchDir;
    bool FixedPostion = false;
    bool ConstantSpeed = false;
    float RadiusOffset = -70;
    float FreeAlpha = 1;
    std::function<void(bool)> onDragState;
    std::function<void(Engine::Vector2)> onMove;

protected:
    float mRadius = 0;

private:
    Engine::Vector3 originalPos;

protected:
    Engine::Ref<Engine::UI::CanvasGroup> canvasGroup;

public:
    void Awake() override;
    // Needs JoyBg and the knob (content); without them it throws (a configuration error).
    void Start() override;

    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;
    void OnBeginDrag(Engine::Input::PointerEventData& eventData) override;
    void OnDrag(Engine::Input::PointerEventData& eventData) override;
    void OnEndDrag(Engine::Input::PointerEventData& eventData) override;

    ZARN_JSON_READ_FIELDS(JoystickComponent, content, viewport, horizontal, vertical, JoyBg, JoyTouchDir, FixedPostion,
                          ConstantSpeed, RadiusOffset, FreeAlpha)

private:
    void ShowDirection(bool show);
    void GoHome();
};
