#pragma once
// The text field of the mini-game host build: its fields hold the settings of the host's
// on-screen keyboard (initial text, at most MaxLength characters, the confirm key). Nothing in
// this build reads them, and its pointer handlers do nothing.
#include <optional>
#include <string>

#include "Engine/Input/EventHandlers.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class WXInputField : public Engine::Component,
                     public Engine::Input::IPointerClickHandler,
                     public Engine::Input::IPointerExitHandler {
public:
    std::optional<std::string> DefaultValue;
    int MaxLength = 20;
    std::string ConfirmType = "done";

    // The host build opens its keyboard here; this build has none.
    void OnPointerClick(Engine::Input::PointerEventData&) override {}
    void OnPointerExit(Engine::Input::PointerEventData&) override {}

    ZARN_JSON_READ_FIELDS(WXInputField, DefaultValue, MaxLength, ConfirmType)
};
