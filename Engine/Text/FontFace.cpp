/*
 * Opens a font file with FreeType and fills the advance cache that the inline Advance reads. A
 * miss there comes to AdvanceSlow, which finds or creates the page for the size and character and
 * calls Measure for a slot still at -1. FreeType holds one current pixel size per face, so
 * faceSize_ tracks it separately from lastSize_, the size whose cache was used last.
 */
#include "Engine/Text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace Engine::Text {
namespace {

// One FreeType library for the process; faces keep it alive.
std::shared_ptr<FT_LibraryRec_> Library()
{
    // Runs once per process. A failed start is kept as a null pointer, so later calls to Open fail
    // as well without trying again.
    static std::shared_ptr<FT_LibraryRec_> library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            return std::shared_ptr<FT_LibraryRec_>();
        return std::shared_ptr<FT_LibraryRec_>(lib, [](FT_Library l) { FT_Done_FreeType(l); });
    }();
    return library;
}

constexpr char32_t LastCodePoint = 0x10FFFF;

} // namespace

// The destructor body runs before the members are destroyed, so the face is closed while its
// library reference is still held.
struct FontFace::Opaque {
    std::shared_ptr<FT_LibraryRec_> library;
    FT_Face face = nullptr;
    ~Opaque()
    {
        if (face)
            FT_Done_Face(face);
    }
};

Result<std::shared_ptr<FontFace>> FontFace::Open(const std::string& path)
{
    auto opaque = std::make_unique<Opaque>();
    opaque->library = Library();
    if (!opaque->library)
        return Fail("FreeType could not be started");
    if (FT_Error e = FT_New_Face(opaque->library.get(), path.c_str(), 0, &opaque->face); e != 0) {
        // Keeps the destructor of Opaque from closing a face that was never opened.
        opaque->face = nullptr;
        return Fail(fmt::format("The font '{}' cannot be opened (FreeType error {})", path, e));
    }
    return std::shared_ptr<FontFace>(new FontFace(path, std::move(opaque)));
}

FontFace::FontFace(std::string path, std::unique_ptr<Opaque> face) : path_(std::move(path)), face_(std::move(face)) {}

// Defined here because destroying face_ needs the complete Opaque type, which the header only
// declares.
FontFace::~FontFace() = default;

bool FontFace::HasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(face_->face, codePoint) != 0; }

int FontFace::Measure(char32_t codePoint, int pixelSize)
{
    if (faceSize_ != pixelSize) {
        if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
            return 0;
        // Recorded only after success, so a size that FreeType refused is tried again by the next
        // measurement.
        faceSize_ = pixelSize;
    }
    FT_UInt glyph = FT_Get_Char_Index(face_->face, codePoint);
    if (FT_Load_Glyph(face_->face, glyph, FT_LOAD_DEFAULT) != 0)
        return 0;
    // 26.6 fixed point, already rounded to whole pixels by the hinting.
    long advance = (face_->face->glyph->advance.x + 32) >> 6;
    // The result must fit an int16_t slot and must not be negative, since a negative slot means
    // not measured yet. The rounding above adds half a pixel: 650 / 64 gives 10.
    return static_cast<int>(std::clamp<long>(advance, 0, std::numeric_limits<int16_t>::max()));
}

int FontFace::AdvanceSlow(char32_t codePoint, int pixelSize)
{
    if (pixelSize <= 0 || codePoint > LastCodePoint)
        return 0;
    if (pixelSize != lastSize_) {
        // Pointers to unordered_map elements survive rehashing, so last_ stays valid as further
        // sizes are added.
        last_ = &sizes_[pixelSize];
        lastSize_ = pixelSize;
    }
    // The high bits choose the page and the low eight the slot: U+0628 is slot 0x28 of page 6.
    // Pages are allocated on first use, so unused ranges cost one null pointer each.
    size_t page = codePoint >> 8;
    auto& pages = last_->pages;
    if (page >= pages.size())
        pages.resize(page + 1);
    if (!pages[page]) {
        pages[page] = std::make_unique<Page>();
        pages[page]->fill(-1);
    }
    int16_t& slot = (*pages[page])[codePoint & 0xFF];
    // A failed measurement is stored as 0 like any other advance and is not repeated for this
    // size.
    if (slot < 0)
        slot = static_cast<int16_t>(Measure(codePoint, pixelSize));
    return slot;
}

} // namespace Engine::Text
