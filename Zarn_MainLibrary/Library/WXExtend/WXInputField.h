#pragma once
// The text field of the mini-game host build: its fields hold the settings of the host's
// on-screen keyboard (initial text, at most MaxLength characters, the confirm key). Nothing in
// this build reads them, and its pointer handlers do nothing.
#include <optional>
#include <string>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class WXInputField : public Engine::Component {
public:
    std::optional<std::string> DefaultValue;
    int MaxLength = 20;
    std::string ConfirmType = "done";

    ZARN_JSON_READ_FIELDS(WXInputField, DefaultValue, MaxLength, ConfirmType)
};
