#pragma once
// A text label: UTF-8 text drawn left to right in its rectangle, in a font at a pixel size and
// style, aligned to one of the nine anchors. Rich-text tags (<color=#rrggbbaa>...</color>) are
// part of the text.
#include <memory>
#include <string>

#include "Engine/UI/Font.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/TextAnchor.h"

namespace Engine::UI {

class Text : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    // A different text marks the mesh and the layout dirty; the same text changes nothing.
    void setText(std::string value);
    // The stored text itself, for an edit in place that must not notify anyone (no rebuild is
    // asked for).
    std::string& mutableText() { return text_; }

    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle style);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment);
    bool supportRichText = true;

    // The sum of the advances of the text's characters (tags included), in pixels.
    int preferredWidth() const;

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
};

} // namespace Engine::UI
