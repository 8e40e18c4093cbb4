/*
 * Shows Arabic typed into an input field in shaped form: the field's own text is made transparent,
 * and each change is shaped and written to a separate preview label. For other languages the
 * preview is hidden and the field left alone.
 */
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicInputText.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/ArabicShaper.h"
#include "Engine/Text/Utf8.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

namespace {

constexpr const char* LanguageKey = "ELangType";
constexpr int Arabic = 7;

void AlignMiddleRight(Engine::UI::Text* label)
{
    if (label)
        label->setAlignment(Engine::UI::TextAnchor::MiddleRight);
}

} // namespace

void ArabicInputText::Awake()
{
    // An unset language reads as 0 and so counts as not Arabic.
    if (Zarn::PlayerPrefsUtils::GetInt(LanguageKey, 0) != Arabic) {
        if (textArabicPreview)
            textArabicPreview->gameObject().SetActive(false);
        return;
    }
    inputField = GetComponent<Engine::UI::InputField>();
    if (!inputField)
        return;
    if (auto label = inputField->textComponent) {
        // Only the alpha changes; the label keeps its colour and stays in use by the field.
        Engine::Color c = label->color();
        c.a = 0;
        label->setColor(c);
    }
    listener_ = inputField->onValueChanged.Connect([this](const std::string& value) {
        if (textArabicPreview)
            textArabicPreview->setText(Engine::Text::ToUtf8(Engine::Text::ArabicShaper().Fix(Engine::Text::ToUtf16(value))));
    });
    if (IsForceRight) {
        AlignMiddleRight(inputField->textComponent.get());
        AlignMiddleRight(textArabicPreview.get());
        // The placeholder need not be a Text; the cast then gives null, which AlignMiddleRight
        // skips.
        AlignMiddleRight(dynamic_cast<Engine::UI::Text*>(inputField->placeholder.get()));
    }
}

void ArabicInputText::OnDestroy()
{
    // The field may outlive the preview's owner: its listener must not call into a freed component.
    listener_.Disconnect();
}

ZARN_REGISTER_COMPONENT(ArabicInputText, "ArabicInputText");
