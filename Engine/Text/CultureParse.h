#pragma once
// Texts read into values the way the base library's Parse reads them in the "en-US" culture,
// by our own code so that the host locale never matters:
//   integers  white space around, one leading sign, decimal digits only; beyond the type's
//             range is an overflow
//   floats    white space around, one leading sign, digits with ',' group separators after
//             the first digit, '.' as the decimal point, an exponent; "Infinity", "NaN"
//   booleans  "True" or "False" in any letter case, white space around (not "1" or "0")
//   dates     "M/d/yyyy", "yyyy-MM-dd" or "yyyy/M/d", optionally followed by a time "H:mm",
//             "H:mm:ss" or the 12-hour "h:mm[:ss] AM"/"PM" (after 'T' too for "yyyy-MM-dd")
// A text that does not read throws FormatError; one out of range throws std::overflow_error.
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>

#include "Engine/Text/Base64.h"
#include "Engine/Text/DateFormat.h"

namespace Engine::Text {

namespace Internal {
int64_t ParseCultureIntegerText(std::string_view text, int64_t min, int64_t max);
double ParseCultureDoubleText(std::string_view text);
float ParseCultureSingleText(std::string_view text);
bool ParseCultureBooleanText(std::string_view text);

// Powers of ten that F holds exactly: 10^22 for double, 10^10 for float.
template <class F>
inline constexpr F ExactPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
    1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
template <>
inline constexpr float ExactPowersOfTen<float>[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Plain digits with at most one decimal point, the common cell, read as they stand; false,
// with `value` unspecified, for any other text. When the digits and the power of ten of the
// decimal places are both exact in F, one division rounds them as a full reading would.
template <class F>
bool ParsePlainFloat(std::string_view text, F& value)
{
    if (text.empty() || text.size() >= 16 || text == ".")
        return false;
    uint64_t digits = 0;   // below 10^15: the text is shorter than 16
    int points = 0;
    size_t places = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
            continue;
        }
        unsigned digit = static_cast<unsigned char>(c) - unsigned('0');
        if (digit > 9)
            return false;
        digits = digits * 10 + digit;
        places += points;
    }
    if (points > 1)
        return false;
    constexpr uint64_t exactDigits = uint64_t(1) << std::numeric_limits<F>::digits;
    if (digits <= exactDigits && places < std::size(ExactPowersOfTen<F>)) {
        value = static_cast<F>(digits) / ExactPowersOfTen<F>[places];
        return true;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}
} // namespace Internal

// Integers within [min, max]. The common cell, a few plain digits in range, reads here; any
// other text (white space, a sign, a value out of range, a text that does not read) takes
// the whole rules.
inline int64_t ParseCultureInteger(std::string_view text, int64_t min, int64_t max)
{
    if (!text.empty() && text.size() <= 18) {
        int64_t value = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == text.size() && value >= min && value <= max)
            return value;
    }
    return Internal::ParseCultureIntegerText(text, min, max);
}
inline double ParseCultureDouble(std::string_view text)
{
    double value;
    return Internal::ParsePlainFloat(text, value) ? value : Internal::ParseCultureDoubleText(text);
}
inline float ParseCultureSingle(std::string_view text)
{
    float value;
    return Internal::ParsePlainFloat(text, value) ? value : Internal::ParseCultureSingleText(text);
}
// The stored forms "True" and "False" read here; any other letter case or white space takes
// the whole rules.
inline bool ParseCultureBoolean(std::string_view text)
{
    if (text == "True")
        return true;
    if (text == "False")
        return false;
    return Internal::ParseCultureBooleanText(text);
}
DateTime ParseCultureDateTime(std::string_view text);

} // namespace Engine::Text
