#pragma once
// The font of a text label: a family of the device's fonts folder ("DejaVu Sans" is the
// default), with one face per weight. Its advances are real: FreeType measures the family's
// files. Oblique styles advance as their upright faces do; a weight or style the family lacks
// falls back to the regular face.
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Text/FontFace.h"

namespace Engine::UI {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0; // pixels to the next character's origin
};

class Font {
public:
    static constexpr const char* DefaultFamily = "DejaVu Sans";

    // The family from the device's fonts folder, made once and shared; none (with an error
    // line) when its regular face cannot be opened.
    static std::shared_ptr<Font> Find(std::string_view family);
    static std::shared_ptr<Font> Default() { return Find(DefaultFamily); }

    const std::string& name() const { return name_; }

    // Makes the characters' metrics ready at the size and style (measuring them on first use).
    void RequestCharactersInTexture(std::u16string_view characters, int size, FontStyle style = FontStyle::Normal);
    // The character's metrics at the size and style; false for a size of 0 or less.
    bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style = FontStyle::Normal);
    // The advance alone, for callers that sum many characters.
    int Advance(char32_t ch, int size, FontStyle style = FontStyle::Normal)
    {
        return Face(style).Advance(ch, size);
    }

    Font(std::string name, std::shared_ptr<Engine::Text::FontFace> regular, std::shared_ptr<Engine::Text::FontFace> bold);

private:
    Engine::Text::FontFace& Face(FontStyle style)
    {
        return style == FontStyle::Bold || style == FontStyle::BoldAndItalic ? *bold_ : *regular_;
    }

    std::string name_;
    std::shared_ptr<Engine::Text::FontFace> regular_;
    std::shared_ptr<Engine::Text::FontFace> bold_;
};

} // namespace Engine::UI
