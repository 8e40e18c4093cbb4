/*
 * Turns Arabic text from reading order into the letter forms and left-to-right order in which it
 * is drawn. Each line loses its vowel marks unless they are asked for, has its letters joined by
 * ICU, and is then reordered as a right-to-left paragraph.
 */
#include "Engine/Text/ArabicShaper.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Engine::Text {
namespace {

bool IsTashkeel(char16_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// One reordering object and scratch buffers per thread, reused from line to line.
struct Scratch {
    UBiDi* bidi = ubidi_open();
    std::vector<UChar> marks;
    std::vector<UChar> shaped;
    ~Scratch() { ubidi_close(bidi); }
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

void FixLine(std::u16string_view line, ArabicShapeOptions options, std::u16string& out)
{
    if (line.empty())
        return;
    Scratch& s = scratch();
    s.marks.assign(line.begin(), line.end());
    if (!options.showTashkeel)
        std::erase_if(s.marks, IsTashkeel);
    if (s.marks.empty())
        return;
    // Shaping comes before reordering, since a letter's form depends on its neighbours in reading
    // order.
    uint32_t flags = U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK;
    if (options.useHinduNumbers)
        flags |= U_SHAPE_DIGITS_EN2AN | U_SHAPE_DIGIT_TYPE_AN;
    // Shaping only joins letters (lam-alef makes the text shorter), so the input's length is enough.
    s.shaped.resize(s.marks.size());
    UErrorCode error = U_ZERO_ERROR;
    int32_t n = u_shapeArabic(s.marks.data(), static_cast<int32_t>(s.marks.size()), s.shaped.data(),
                              static_cast<int32_t>(s.shaped.size()), flags, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("Arabic shaping failed: ") + u_errorName(error));
    // The bidi object keeps pointing at the shaped buffer, which must stay untouched until the
    // reordering is written. A failure here is reported by the check below, as ICU calls do
    // nothing once error holds one.
    ubidi_setPara(s.bidi, s.shaped.data(), n, UBIDI_RTL, nullptr, &error);
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n));
    int32_t written = ubidi_writeReordered(s.bidi, reinterpret_cast<UChar*>(out.data() + at), n,
                                           UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &error);
    if (U_FAILURE(error))
        throw std::runtime_error(std::string("Arabic reordering failed: ") + u_errorName(error));
    // Removed controls shorten the result: with 5 units already in out, n = 8 and one control, out
    // grows to 13 and is cut to 12.
    out.resize(at + static_cast<size_t>(written));
}

std::shared_ptr<IArabicShaper>& Current()
{
    static std::shared_ptr<IArabicShaper> shaper = std::make_shared<IcuArabicShaper>();
    return shaper;
}

} // namespace

std::u16string IcuArabicShaper::Fix(std::u16string_view text, ArabicShapeOptions options) const
{
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    // Line breaks are copied unshaped: "a\n\nb" gives the lines "a", "" and "b", and a closing
    // break is kept.
    for (;;) {
        size_t end = text.find(u'\n', start);
        FixLine(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start), options,
                out);
        if (end == std::u16string_view::npos)
            break;
        out.push_back(u'\n');
        start = end + 1;
    }
    return out;
}

const IArabicShaper& ArabicShaper() { return *Current(); }

void SetArabicShaper(std::shared_ptr<IArabicShaper> shaper)
{
    // Null brings back the ICU shaper. A reference obtained earlier from ArabicShaper() does not
    // keep the old shaper alive.
    Current() = shaper ? std::move(shaper) : std::make_shared<IcuArabicShaper>();
}

} // namespace Engine::Text
