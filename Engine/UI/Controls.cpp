// The controls (button, slider, input field), the canvas group and their template fields.
#include <cmath>
#include <nlohmann/json.hpp>

#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Slider.h"

namespace Engine::UI {

float Slider::Clamp(float v) const
{
    // The limits are sorted first, so a reversed range works too: with min 10 and max 0, a value
    // of 12 becomes 10.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = v < lo ? lo : v > hi ? hi : v;
    return whole_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify)
{
    v = Clamp(v);
    // Compared after clamping, so pushing further past an end raises no event, and a listener that
    // sets the same value again does not loop.
    if (v == value_)
        return;
    value_ = v;
    if (notify)
        onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const
{
    // An empty range would divide by zero. A reversed one still runs from 0 at min to 1 at max:
    // min 10, max 0, value 8 gives 0.2.
    return max_ == min_ ? 0 : (value_ - min_) / (max_ - min_);
}

void Slider::setNormalizedValue(float v) { setValue(min_ + (max_ - min_) * v); }

void Slider::setMinValue(float v)
{
    min_ = v;
    // Setting the current value again brings it into the changed range.
    setValue(value_);
}

void Slider::setMaxValue(float v)
{
    max_ = v;
    setValue(value_);
}

void Slider::setWholeNumbers(bool whole)
{
    whole_ = whole;
    // A fractional value is rounded as soon as the switch goes on: 2.6 becomes 3.
    setValue(value_);
}

void InputField::Set(std::string value, bool notify)
{
    // A limit of 0 or less means no limit.
    if (characterLimit > 0) {
        // Cut after characterLimit characters (UTF-8 lead bytes).
        int seen = 0;
        // Continuation bytes are not counted, so the cut falls between characters. With limit 2,
        // "aéb" is four bytes; the third lead byte is at index 3, and the three bytes of "aé"
        // remain.
        for (size_t i = 0; i < value.size(); ++i)
            if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 && ++seen > characterLimit) {
                value.resize(i);
                break;
            }
    }
    if (value == text_)
        return;
    text_ = std::move(value);
    // The label is updated before the listeners run, so they find text and display in agreement.
    Show();
    if (notify)
        onValueChanged.Invoke(text_);
}

void InputField::Show()
{
    if (textComponent)
        textComponent->setText(text_);
    if (placeholder)
        placeholder->setEnabled(text_.empty());
}

namespace {

void ReadSelectable(Selectable& s, const nlohmann::json& f, const std::string& where)
{
    Json::ReadField(f, "interactable", s.interactable, where);
    Json::ReadField(f, "targetGraphic", s.targetGraphic, where);
}

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Button>("Button", [](Button& b, const nlohmann::json& f) { ReadSelectable(b, f, "Button"); });
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, const nlohmann::json& f) {
        const std::string where = "Slider";
        ReadSelectable(s, f, where);
        // The range is read before the value, which is clamped when it is set: a value of 50 read
        // ahead of a maxValue of 100 could be cut to the old maximum.
        Json::ReadInto<float>(f, "minValue", s, &Slider::setMinValue, where);
        Json::ReadInto<float>(f, "maxValue", s, &Slider::setMaxValue, where);
        Json::ReadInto<bool>(f, "wholeNumbers", s, &Slider::setWholeNumbers, where);
        Json::ReadInto<float>(f, "value", s, &Slider::SetValueWithoutNotify, where);
    });
    ComponentRegistry::Register<InputField>("InputField", [](InputField& i, const nlohmann::json& f) {
        const std::string where = "InputField";
        ReadSelectable(i, f, where);
        // The text comes last: Show needs both references, and the cut needs the limit.
        Json::ReadField(f, "textComponent", i.textComponent, where);
        Json::ReadField(f, "placeholder", i.placeholder, where);
        Json::ReadField(f, "characterLimit", i.characterLimit, where);
        Json::ReadInto<std::string>(f, "text", i, &InputField::SetTextWithoutNotify, where);
    });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const nlohmann::json& f) {
        const std::string where = "CanvasGroup";
        Json::ReadInto<float>(f, "alpha", g, &CanvasGroup::setAlpha, where);
        Json::ReadField(f, "interactable", g.interactable, where);
        Json::ReadField(f, "blocksRaycasts", g.blocksRaycasts, where);
        Json::ReadField(f, "ignoreParentGroups", g.ignoreParentGroups, where);
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
