#pragma once
// One font file, opened with FreeType, that answers the horizontal advance of a character at a
// pixel size: the distance, in whole pixels of the hinted outline, from one glyph's origin to
// the next one's. A character the font has no glyph for advances as the font's missing-glyph
// box does. Advances are cached per size, so measuring a text costs a table look-up per
// character once its characters have been seen. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Result.h"

namespace Engine::Text {

class FontFace {
public:
    static Result<std::shared_ptr<FontFace>> Open(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int Advance(char32_t codePoint, int pixelSize)
    {
        // The common case inline: the size asked last, a character seen before.
        if (pixelSize == lastSize_ && last_) {
            size_t page = codePoint >> 8;
            if (page < last_->pages.size())
                if (const Page* p = last_->pages[page].get())
                    if (int16_t a = (*p)[codePoint & 0xFF]; a >= 0)
                        return a;
        }
        return AdvanceSlow(codePoint, pixelSize);
    }
    bool HasGlyph(char32_t codePoint) const;

private:
    struct Opaque;
    explicit FontFace(std::string path, std::unique_ptr<Opaque> face);
    int AdvanceSlow(char32_t codePoint, int pixelSize);
    int Measure(char32_t codePoint, int pixelSize);

    // 256 characters a page; -1 marks an advance not measured yet.
    using Page = std::array<int16_t, 256>;
    struct SizeCache {
        std::vector<std::unique_ptr<Page>> pages;
    };

    std::string path_;
    std::unique_ptr<Opaque> face_;
    std::unordered_map<int, SizeCache> sizes_;
    int lastSize_ = -1;
    SizeCache* last_ = nullptr;
    int faceSize_ = -1; // the pixel size FreeType is set to
};

} // namespace Engine::Text
