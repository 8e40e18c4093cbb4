#pragma once
// The Arabic letter-shaping routine: text in logical (reading) order becomes the text a
// left-to-right renderer must draw. Each letter takes its joined form (initial, medial, final
// or isolated, lam-alef as one ligature), and each line is put in display order: the line reads
// right to left, runs of left-to-right text (Latin words, numbers) keep their own order, and
// mirrored characters (brackets) turn around. Lines are done one by one, so line feeds stay
// where they are and the lines keep their order. Neutral characters, the fullwidth at sign
// U+FF20 among them, stay single characters at their mirrored places.
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Text {

struct ArabicShapeOptions {
    bool showTashkeel = false;    // keep the vowel marks (harakat); off: they are dropped
    bool useHinduNumbers = false; // turn Western digits into Arabic-Indic ones
};

class IArabicShaper {
public:
    virtual ~IArabicShaper() = default;
    virtual std::u16string Fix(std::u16string_view text, ArabicShapeOptions options = {}) const = 0;
};

// The routine done with ICU: u_shapeArabic for the letter forms, then the bidirectional
// algorithm with a right-to-left paragraph level for the order, line by line.
class IcuArabicShaper final : public IArabicShaper {
public:
    std::u16string Fix(std::u16string_view text, ArabicShapeOptions options = {}) const override;
};

// The shaper the UI uses; SetArabicShaper(nullptr) goes back to the ICU one.
const IArabicShaper& ArabicShaper();
void SetArabicShaper(std::shared_ptr<IArabicShaper> shaper);

} // namespace Engine::Text
