#pragma once
// Decoding bytes as UTF-8 text the way the base library does: every ill-formed sequence
// becomes U+FFFD, so the result is always well-formed. And the same text in UTF-16, where
// lengths and positions count 16-bit units, for code that must count as the base library does.
#include <string>
#include <string_view>

namespace Engine::Text {

std::string DecodeUtf8(std::string_view bytes);

// Ill-formed UTF-8 sequences and unpaired surrogates become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

} // namespace Engine::Text
