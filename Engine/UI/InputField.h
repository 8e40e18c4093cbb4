#pragma once
// A text field: what was typed, shown by its text label, with a placeholder shown while it is
// empty. Typing comes from the input layer through setText.
#include <string>

#include "Engine/Core/Event.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/Text.h"

namespace Engine::UI {

class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0; // 0: no limit (counted in characters, not bytes)
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Cuts the text to the limit and shows it; the listeners hear a text that changed.
    void setText(std::string value) { Set(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }
    // The player is done with the field.
    void EndEdit() { onEndEdit.Invoke(text_); }

    void OnEnable() override { Show(); }

private:
    void Set(std::string value, bool notify);
    void Show();

    std::string text_;
};

} // namespace Engine::UI
