#pragma once
// Lays Arabic out for the text label beside it, which draws left to right: brackets go, the text
// is shaped into display order (line by line, keeping colour tags valid when asked), the label is
// right-aligned on request, and every display line that is wider than the label is wrapped word
// by word from its right end, so that the first output line holds the first words read.
//
// Widths are the sums of the font's glyph advances at the label's size and style, compared with
// the width of the label's rectangle. Inside, the layout works in UTF-16 units.
//
// Wrapping stands a colour tag in for "|" while it measures. A line whose tags cannot be put
// back in order (a "|" of its own, a closing tag without its opening one) is shown unwrapped,
// with its tags as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/TextAnchor.h"

class ArabicText : public Engine::Component {
public:
    bool IsForceRight = false;
    bool IsSpecialCharacter = false;

private:
    Engine::UI::TextAnchor defaultAlignment = Engine::UI::TextAnchor::UpperLeft;

public:
    std::string originalText;
    std::string fixText;

private:
    Engine::Ref<Engine::UI::Text> myText;
    std::vector<std::u16string> Holder = std::vector<std::u16string>(5);
    std::u16string TextHolder;
    std::vector<std::u16string> colorStack;

public:
    void Awake() override;

    void SetText(std::string text) { SetText(std::move(text), IsSpecialCharacter, IsForceRight); }
    void SetText(std::string text, bool isSpecialCharacter, bool isForceRight);
    void Refresh(bool isAR);

private:
    Engine::UI::Text& Label();
    std::u16string ArabicWithRow(std::u16string_view Str) const;
    std::u16string ArabicWithColor(std::u16string_view Str) const;
    std::u16string FixText();
    // None when the line's tags cannot be put back (the stack would run dry).
    std::optional<std::u16string> StripLength(std::u16string_view input);
    // The sum of the advances of the message's characters, leaving out every `skip`.
    static constexpr char32_t NoSkip = 0x110000; // no character has this value
    int CalculateLengthOfText(std::u16string_view message, char32_t skip = NoSkip);

    ZARN_JSON_READ_FIELDS(ArabicText, IsForceRight, IsSpecialCharacter)
};
