#pragma once
// Bytes written as hexadecimal digits, two per byte, the high digit first: checksum texts and
// the %XX escapes of addresses.
#include <cstdint>
#include <span>
#include <string>

namespace Engine::Text {

enum class HexCase { Lower, Upper };

void AppendHex(std::string& out, std::span<const uint8_t> bytes, HexCase letters = HexCase::Lower);
std::string ToHex(std::span<const uint8_t> bytes, HexCase letters = HexCase::Lower);

} // namespace Engine::Text
