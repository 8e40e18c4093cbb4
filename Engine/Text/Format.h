#pragma once
// Composite formatting in the C# way: "{0}", "{1,-8}" (right or left aligned in a field), and
// "{{" / "}}" for literal braces. A format clause after ":" is accepted and ignored, since the
// values arrive already in their text forms. Unlike the base library this never throws: an
// index without a value, or a brace that opens no valid item, is copied to the output as it
// stands, so a bad format text in a log line still shows everything.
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
