#include "Engine/Text/Utf8.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <stdexcept>
#include <vector>

namespace Engine::Text {

std::string DecodeUtf8(std::string_view bytes)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX / 4))
        throw std::length_error("DecodeUtf8: the text is too long");
    // Fast path: most texts are well-formed already.
    int32_t i = 0;
    int32_t length = static_cast<int32_t>(bytes.size());
    bool wellFormed = true;
    while (wellFormed && i < length) {
        UChar32 c;
        U8_NEXT(bytes.data(), i, length, c);
        wellFormed = c >= 0;
    }
    if (wellFormed)
        return std::string(bytes);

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

} // namespace Engine::Text
