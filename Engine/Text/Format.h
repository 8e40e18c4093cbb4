#pragma once
// Composite formatting. A format text is copied as it stands except for its items and its
// doubled braces: "{{" and "}}" stand for one literal brace each. An item is "{index}", the
// zero-based position of a value ("{0}" the first), optionally followed by ",alignment" and by
// ":format" before the closing brace. The alignment is the width of a field the value is padded
// to with blanks: right-aligned when positive ("{1,8}"), left-aligned when negative ("{1,-8}"),
// never cut when the value is longer. The format clause is accepted and ignored, since the
// values arrive already in their text forms (see TextValue). This never throws: an index without
// a value, or a brace that opens no valid item, is copied to the output as it stands, so a bad
// format text in a log line still shows everything.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Text/TextValue.h"

namespace Engine::Text {

std::string FormatComposite(std::string_view format, std::span<const TextValue> args);

template <class... A>
std::string Format(std::string_view format, const A&... args)
{
    if constexpr (sizeof...(A) == 0)
        return FormatComposite(format, {});
    else {
        const TextValue values[] = {TextValue(args)...};
        return FormatComposite(format, values);
    }
}

} // namespace Engine::Text
