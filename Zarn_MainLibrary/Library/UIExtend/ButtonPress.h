#pragma once
// Switches between a normal and a pressed look while the pointer holds the object down: each
// look is an image whose object is shown exactly while its look is on (an unset image is
// skipped). Setting IsPressed to true latches the pressed look until it is set to false again.
#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/Image.h"

class ButtonPress : public Engine::Component,
                    public Engine::Input::IPointerDownHandler,
                    public Engine::Input::IPointerUpHandler {
protected:
    bool m_IsPressed = false;

public:
    Engine::Ref<Engine::UI::Image> Normal;
    Engine::Ref<Engine::UI::Image> Pressed;

    bool IsPressed() const { return m_IsPressed; }
    // Stores the value and shows the matching look at once.
    void IsPressed(bool value);

    void OnPointerDown(Engine::Input::PointerEventData& eventData) override;
    void OnPointerUp(Engine::Input::PointerEventData& eventData) override;

    ZARN_JSON_READ_FIELDS(ButtonPress, Normal, Pressed)

private:
    void Show(bool pressed);
};
