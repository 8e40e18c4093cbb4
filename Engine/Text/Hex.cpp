/*
 * Writes each byte as two digits looked up by its high and then its low four bits: 0xAF gives "af"
 * or "AF". AppendHex adds to what the string already holds, and ToHex starts from an empty one
 * with the exact space reserved.
 */
#include "Engine/Text/Hex.h"

namespace Engine::Text {

void AppendHex(std::string& out, std::span<const uint8_t> bytes, HexCase letters)
{
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

std::string ToHex(std::span<const uint8_t> bytes, HexCase letters)
{
    std::string out;
    out.reserve(2 * bytes.size());
    AppendHex(out, bytes, letters);
    return out;
}

} // namespace Engine::Text
