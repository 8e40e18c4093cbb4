#pragma once
// Decoding bytes as UTF-8 text the way the base library does: every ill-formed sequence
// becomes U+FFFD, so the result is always well-formed.
#include <string>
#include <string_view>

namespace Engine::Text {

std::string DecodeUtf8(std::string_view bytes);

} // namespace Engine::Text
