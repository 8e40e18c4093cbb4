#pragma once
// Keeps the alpha digits of the label's 8-digit colour tags (<color=#rrggbbaa>) equal to the
// label's own alpha, so that coloured runs fade with the label. It rewrites the digits in place
// whenever the label's mesh must be rebuilt, without setting the text anew (lengths never
// change, so nothing else is told). It changes only the label it watches, and stops watching
// that same label when it is disabled.
#include <cstdint>
#include <regex>
#include <string>

#include "Engine/Core/Connection.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/Text.h"

class RichTextAlphaUpdater : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> Txt;
    // Group 1 is the colour, RRGGBBAA.
    static inline const std::regex RichColorReg{"<color=#([a-f0-9]{8})>", std::regex::icase};
    static constexpr int ColorMax = 255;

    void OnEnable() override;
    void OnDisable() override;

private:
    void _OnVertDirty();
    std::string _GetHexAlpha() const;
    static void _ReplaceAlpha(std::string& txt, size_t colorIdx, const std::string& alpha);

    // The label the callback is registered with, and its token there.
    Engine::Ref<Engine::UI::Text> watched_;
    Engine::Connection _vertDirtyAction;

    ZARN_JSON_READ_FIELDS(RichTextAlphaUpdater, Txt)
};
