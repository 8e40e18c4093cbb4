#pragma once
// Culture-aware comparison of texts in the "en-US" culture (ICU's collator for that locale,
// never the host's): how version texts are ordered, so "1.10.0" sorts before "1.9.0".
#include <string_view>

namespace Engine::Text {

// -1, 0 or 1, exactly. Ill-formed UTF-8 compares as U+FFFD. May be called from any thread.
int CompareCulture(std::string_view a, std::string_view b);

} // namespace Engine::Text
