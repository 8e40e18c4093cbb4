#pragma once
// Shows the text of a language key in the label beside it. The text comes from the hot-fix
// code's language lookup, which answers only once that code is loaded: until then the label
// keeps its authored text, and it looks its key up as soon as the load has finished. Arabic
// (stored language 7) goes through the right-to-left layout of ArabicText.
#include <cstdint>
#include <string>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Text.h"

class ArabicText;

class UILangText : public Engine::Component {
private:
    std::string key;
    Engine::Ref<Engine::UI::Text> textTarget;
    Engine::Ref<ArabicText> arabicText;

public:
    const std::string& Key() const { return key; }
    // A different key is looked up (once the hot-fix code is loaded); the same key changes nothing.
    void setKey(std::string value);
    // The label's text; empty without a label.
    std::string Value() const;
    void setValue(std::string value);

    // Shows the key's text again (after a change of language).
    void Refresh() { LookUp(); }

    void Start() override;
    void OnDestroy() override;

private:
    void LookUp();

    uint64_t waitingForLoad_ = 0; // the hot-fix host's listener while the code is not loaded

    ZARN_JSON_READ_FIELDS(UILangText, key)
};
