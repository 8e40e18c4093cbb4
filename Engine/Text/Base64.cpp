/*
 * Converts bytes to Base-64 text and back with nettle. Encoding sizes the text up front and fills
 * it in one call. Decoding first puts the text through a strict check, since nettle by itself
 * skips white space, and only then decodes it and trims the result.
 */
#include "Engine/Text/Base64.h"

#include <nettle/base64.h>

namespace Engine::Text {
namespace {

bool InAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

void Validate(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw FormatError("The input is not a valid Base-64 string: its length is not a multiple of 4");
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // "=" is not in the alphabet, so one to the left of the counted padding fails here: "ab=c" has
    // padding 0 and stops at index 2.
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (!InAlphabet(text[i]))
            throw FormatError("The input is not a valid Base-64 string: it contains a character outside the "
                              "Base-64 alphabet or misplaced padding");
}

} // namespace

std::string Base64Encode(std::span<const uint8_t> data)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
    // An empty span may carry a null pointer, so nettle is not called for it and the result is an
    // empty text.
    if (!data.empty())
        base64_encode_raw(out.data(), data.size(), data.data());
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text)
{
    Validate(text);
    std::vector<uint8_t> out(BASE64_DECODE_LENGTH(text.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, out.data(), text.size(), text.data()) || !base64_decode_final(&ctx))
        throw FormatError("The input is not a valid Base-64 string");
    // The buffer was sized as if there were no padding: "QQ==" gets 3 bytes and keeps 1.
    out.resize(length);
    return out;
}

} // namespace Engine::Text
