#include "Zarn_MainLibrary/Library/UIExtend/ButtonPress.h"

#include "Engine/Scene/ComponentRegistry.h"

void ButtonPress::IsPressed(bool value)
{
    m_IsPressed = value;
    Show(value);
}

void ButtonPress::OnPointerDown(Engine::Input::PointerEventData&)
{
    if (!m_IsPressed)
        Show(true);
}

void ButtonPress::OnPointerUp(Engine::Input::PointerEventData&)
{
    if (!m_IsPressed)
        Show(false);
}

void ButtonPress::Show(bool pressed)
{
    if (Normal)
        Normal->gameObject().SetActive(!pressed);
    if (Pressed)
        Pressed->gameObject().SetActive(pressed);
}

ZARN_REGISTER_COMPONENT(ButtonPress, "ButtonPress");
