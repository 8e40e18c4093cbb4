#include "Engine/UI/Font.h"

#include <map>

#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"
#include "Engine/Device.h"

namespace Engine::UI {
namespace {

// The fonts opened so far, by folder and family; the engine's owner keeps them, so a fresh
// engine opens its fonts afresh.
struct OpenedFonts {
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
};

} // namespace

Font::Font(std::string name, std::shared_ptr<Engine::Text::FontFace> regular, std::shared_ptr<Engine::Text::FontFace> bold)
    : name_(std::move(name)), regular_(std::move(regular)), bold_(bold ? std::move(bold) : regular_)
{
}

std::shared_ptr<Font> Font::Find(std::string_view family)
{
    // The files of a family are named after it without its spaces: "DejaVu Sans Mono" is
    // DejaVuSansMono.ttf and DejaVuSansMono-Bold.ttf.
    auto& fonts = ModuleStates::I().Get<OpenedFonts>().fonts;
    const std::string folder = Device::Profile().fontsFolder;
    std::string key = folder + "\n" + std::string(family);
    if (auto it = fonts.find(key); it != fonts.end())
        return it->second;
    std::string stem;
    for (char c : family)
        if (c != ' ')
            stem += c;
    if (stem.empty() || stem.find('/') != std::string::npos || stem.find("..") != std::string::npos) {
        Log::Error("Font: '" + std::string(family) + "' is not a font family name");
        return nullptr;
    }
    auto regular = Engine::Text::FontFace::Open(folder + "/" + stem + ".ttf");
    if (!regular) {
        Log::Error("Font '" + std::string(family) + "': " + regular.error());
        return nullptr;
    }
    auto bold = Engine::Text::FontFace::Open(folder + "/" + stem + "-Bold.ttf");
    auto font = std::make_shared<Font>(std::string(family), regular.value(),
                                       bold ? bold.value() : std::shared_ptr<Engine::Text::FontFace>());
    fonts.emplace(std::move(key), font);
    return font;
}

void Font::RequestCharactersInTexture(std::u16string_view characters, int size, FontStyle style)
{
    Engine::Text::FontFace& face = Face(style);
    for (char16_t c : characters)
        face.Advance(c, size);
}

bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style)
{
    if (size <= 0)
        return false;
    info.index = ch;
    info.size = size;
    info.style = style;
    info.advance = Face(style).Advance(ch, size);
    return true;
}

} // namespace Engine::UI
