/*
 * Repairs UTF-8 and converts between UTF-8 and UTF-16, with ICU doing the decoding. Converted text
 * goes into a buffer sized for the worst case, which is then cut to the length used. ICU counts in
 * int32_t, so an input too long for that throws std::length_error before any work.
 */
#include "Engine/Text/Utf8.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <stdexcept>
#include <vector>

namespace Engine::Text {

std::string DecodeUtf8(std::string_view bytes)
{
    // A quarter of the range leaves room for the three bytes a unit allocated below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX / 4))
        throw std::length_error("DecodeUtf8: the text is too long");
    // Fast path: most texts are well-formed already.
    int32_t i = 0;
    int32_t length = static_cast<int32_t>(bytes.size());
    bool wellFormed = true;
    while (wellFormed && i < length) {
        UChar32 c;
        U8_NEXT(bytes.data(), i, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence, and one is enough to leave
        // the fast path.
        wellFormed = c >= 0;
    }
    if (wellFormed)
        return std::string(bytes);

    // A UTF-8 byte yields at most one UTF-16 unit; the extra place is for the terminator.
    std::vector<UChar> utf16(bytes.size() + 1);
    int32_t utf16Length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length, bytes.data(), length,
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    std::string out(static_cast<size_t>(utf16Length) * 3 + 1, '\0');
    int32_t outLength = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, utf16.data(), utf16Length, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(static_cast<size_t>(outLength));
    return out;
}

std::u16string ToUtf16(std::string_view utf8)
{
    if (utf8.size() > static_cast<size_t>(INT32_MAX))
        throw std::length_error("ToUtf16: the text is too long");
    std::u16string out(utf8.size(), u'\0'); // never more units than bytes
    char16_t* o = out.data();
    int32_t i = 0;
    const auto length = static_cast<int32_t>(utf8.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    while (i < length) {
        if (bytes[i] < 0x80) {
            *o++ = bytes[i++];
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        // Code points above U+FFFF take a surrogate pair: the four bytes of U+1F600 become D83D
        // and DE00.
        if (c <= 0xFFFF) {
            *o++ = static_cast<char16_t>(c);
        } else {
            *o++ = static_cast<char16_t>(U16_LEAD(c));
            *o++ = static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string ToUtf8(std::u16string_view utf16)
{
    if (utf16.size() > static_cast<size_t>(INT32_MAX / 3))
        throw std::length_error("ToUtf8: the text is too long");
    std::string out(utf16.size() * 3, '\0'); // at most three bytes a unit
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    int32_t n = 0;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(utf16.size());
    while (i < length) {
        if (utf16[static_cast<size_t>(i)] < 0x80) {
            o[n++] = static_cast<uint8_t>(utf16[static_cast<size_t>(i++)]);
            continue;
        }
        UChar32 c;
        U16_NEXT(utf16.data(), i, length, c);
        // U16_NEXT joins a proper pair into one code point, so a surrogate left here had no
        // partner.
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        U8_APPEND_UNSAFE(o, n, c); // a scalar value: at most four bytes, from two units
    }
    // "A" and a lone surrogate reserve six bytes and use four, one plus the three of U+FFFD.
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace Engine::Text
