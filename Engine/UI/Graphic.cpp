/*
 * Turns changes of graphics into rebuild notifications and works out native sizes and text widths.
 * The setters store through Assign, so an equal value notifies nobody; a real change is stored
 * first and then reported, by SetVerticesDirty where only the drawing changes and by SetAllDirty
 * where the size may change too. The JSON readers at the end use the same setters, so loading
 * fields can notify as well.
 */
#include "Engine/UI/Graphic.h"

#include <nlohmann/json.hpp>

#include "Engine/Json/FieldJson.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"

namespace Engine::UI {
namespace {

// Stores a different value; false when the value is the one already there.
template <class T>
bool Assign(T& field, T value)
{
    // Sprites, textures and fonts are compared as pointers: changing the contents of the same
    // object goes unnoticed, and callers must mark the graphic dirty themselves.
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace

void Graphic::setColor(Color value)
{
    if (Assign(color_, value))
        SetVerticesDirty();
}

Ref<Canvas> Graphic::canvas() const { return FindCanvasAbove(gameObject()); }

void Graphic::OnPopulateMesh(std::vector<UIVertex>& vertices) const
{
    Rect r = rectTransform().rect();
    // The assignment replaces whatever the vector held, so callers need not clear it.
    vertices = {{{r.xMin(), r.yMin(), 0}, color_},
                {{r.xMin(), r.yMax(), 0}, color_},
                {{r.xMax(), r.yMax(), 0}, color_},
                {{r.xMax(), r.yMin(), 0}, color_}};
}

void Graphic::SetVerticesDirty() { dirtyVertices_.Invoke(); }

// Layout needs no mark, because UpdateCanvas lays out the whole subtree each time it runs.
void Graphic::SetLayoutDirty() {}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
}

void Image::setSprite(std::shared_ptr<Sprite> sprite)
{
    if (Assign(sprite_, std::move(sprite)))
        SetAllDirty();
}

void Image::SetNativeSize()
{
    if (!sprite_)
        return;
    RectTransform& rt = rectTransform();
    // Closing the anchors to one point makes the size delta the size itself; with anchors apart,
    // the sprite's size would be added to the stretch between them.
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta(sprite_->rect.size());
    SetAllDirty();
}

void RawImage::setTexture(std::shared_ptr<Texture> texture)
{
    if (Assign(texture_, std::move(texture)))
        SetVerticesDirty();
}

void RawImage::SetNativeSize()
{
    if (!texture_)
        return;
    RectTransform& rt = rectTransform();
    rt.setAnchorMax(rt.anchorMin());
    // Only the part of the texture that uvRect shows counts: a 256 x 128 texture with a uvRect of
    // 0.5 x 1 gives 128 x 128.
    rt.setSizeDelta({texture_->width * uvRect.width, texture_->height * uvRect.height});
}

// Font::Default gives null when the family cannot be opened, which is why preferredWidth checks
// the font.
Text::Text() : font_(Font::Default()) {}

void Text::setText(std::string value)
{
    if (Assign(text_, std::move(value)))
        SetAllDirty();
}

void Text::setFont(std::shared_ptr<Font> font)
{
    if (Assign(font_, std::move(font)))
        SetAllDirty();
}

void Text::setFontSize(int size)
{
    if (Assign(fontSize_, size))
        SetAllDirty();
}

void Text::setFontStyle(FontStyle style)
{
    if (Assign(fontStyle_, style))
        SetAllDirty();
}

void Text::setAlignment(TextAnchor alignment)
{
    // Alignment moves the text inside its rectangle without changing its preferred width, so the
    // layout is left out.
    if (Assign(alignment_, alignment))
        SetVerticesDirty();
}

int Text::preferredWidth() const
{
    if (!font_)
        return 0;
    int width = 0;
    // Read as unsigned bytes, because a signed char would make bytes above 0x7F negative and break
    // the comparisons below.
    const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
    const auto* end = p + text_.size();
    while (p < end) {
        // Well-formed UTF-8 is what labels hold; a stray byte counts as one character.
        char32_t cp = *p++;
        // The lead byte tells how many continuation bytes follow.
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra) {
            // Strips the length marker from the lead byte, then each continuation byte adds six
            // bits. For "é", C3 A9, one byte follows: C3 masked with 0x1F is 3, and 3 shifted by
            // six with 0x29 added is 0xE9.
            cp &= 0x3F >> extra;
            // Stops at the end of the text or at a byte that continues nothing, so a broken
            // sequence neither reads past the end nor swallows the next character.
            for (; extra && p < end && (*p & 0xC0) == 0x80; --extra)
                cp = (cp << 6) | (*p++ & 0x3F);
        }
        width += font_->Advance(cp, fontSize_, fontStyle_);
    }
    return width;
}

namespace {

void ReadGraphic(Graphic& g, const nlohmann::json& f, const std::string& where)
{
    Json::ReadInto<Color>(f, "color", g, &Graphic::setColor, where);
    Json::ReadField(f, "raycastTarget", g.raycastTarget, where);
}

[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Image>("Image", [](Image& i, const nlohmann::json& f) {
        const std::string where = "Image";
        ReadGraphic(i, f, where);
        Json::ReadInto<std::shared_ptr<Sprite>>(f, "sprite", i, &Image::setSprite, where);
        Json::ReadEnum(f, "type", i.type, std::array<std::string_view, 4>{"Simple", "Sliced", "Tiled", "Filled"}, where);
        Json::ReadField(f, "preserveAspect", i.preserveAspect, where);
        Json::ReadField(f, "fillAmount", i.fillAmount, where);
    });
    ComponentRegistry::Register<RawImage>("RawImage", [](RawImage& i, const nlohmann::json& f) {
        const std::string where = "RawImage";
        ReadGraphic(i, f, where);
        Json::ReadInto<std::shared_ptr<Texture>>(f, "texture", i, &RawImage::setTexture, where);
    });
    ComponentRegistry::Register<UI::Text>("Text", [](Text& t, const nlohmann::json& f) {
        const std::string where = "Text";
        ReadGraphic(t, f, where);
        Json::ReadInto<std::string>(f, "text", t, &Text::setText, where);
        // Without this field the label keeps its font; a wrong type or an unknown family throws,
        // so a bad template does not end in a label without a font.
        if (auto it = f.find("font"); it != f.end()) {
            if (!it->is_string())
                throw Json::JsonError("JSON " + where + ".font: expected a font family name");
            auto font = Font::Find(it->get<std::string>());
            if (!font)
                throw Json::JsonError("JSON " + where + ".font: no font family '" + it->get<std::string>() + "'");
            t.setFont(font);
        }
        Json::ReadInto<int>(f, "fontSize", t, &Text::setFontSize, where);
        // Read through a local copy that starts at the current style, so an absent field leaves
        // the style as it is.
        auto style = t.fontStyle();
        Json::ReadEnum(f, "fontStyle", style, std::array<std::string_view, 4>{"Normal", "Bold", "Italic", "BoldAndItalic"},
                         where);
        t.setFontStyle(style);
        auto alignment = t.alignment();
        Json::ReadEnum(f, "alignment", alignment, TextAnchorNames, where);
        t.setAlignment(alignment);
        Json::ReadField(f, "supportRichText", t.supportRichText, where);
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
