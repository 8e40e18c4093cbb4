#pragma once
// Base64 of RFC 4648 with the standard alphabet and "=" padding. Decoding is strict: the text
// must be a whole number of four-character groups of the alphabet, with at most two "=" and
// only at the very end; anything else (blanks and line breaks included) is a FormatError.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Text {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Base64Encode(std::span<const uint8_t> data);
std::vector<uint8_t> Base64Decode(std::string_view text);

} // namespace Engine::Text
