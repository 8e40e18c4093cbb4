#pragma once
// Gives an input field a shaped preview while the player types Arabic: the field's own label
// keeps the typed text (in logical order) but invisible, and the preview label shows the whole
// text shaped into display order after every change. Only while the stored language is Arabic;
// otherwise the preview is hidden.
#include <cstdint>

#include "Engine/Core/Connection.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"

class ArabicInputText : public Engine::Component {
private:
    Engine::Ref<Engine::UI::InputField> inputField;

public:
    Engine::Ref<Engine::UI::Text> textArabicPreview;
    bool IsForceRight = false;

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Connection listener_;

    ZARN_JSON_READ_FIELDS(ArabicInputText, textArabicPreview, IsForceRight)
};
