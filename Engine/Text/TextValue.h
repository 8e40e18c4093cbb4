#pragma once
// A value of any type in its text form, the one every log line and formatted text shows:
// booleans as "True"/"False", numbers in the "en-US" form (see NumberFormat), text as itself, a
// missing value (null pointer, empty optional, dead handle, empty function) as "null". Other
// types use a ToText(value) found by argument-dependent lookup, then operator<<, then their type
// name.
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "Engine/Text/NullableHandle.h"
#include "Engine/Text/NumberFormat.h"

namespace Engine::Text {

std::string TypeName(const std::type_info& type);

template <class T>
concept HasToText = requires(const T& v) {
    { ToText(v) } -> std::convertible_to<std::string>;
};

template <class T>
concept Streamable = requires(std::ostream& os, const T& v) { os << v; };

template <class T>
std::string ToDisplay(const T& value);

namespace Internal {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
} // namespace Internal

template <class T>
std::string ToDisplay(const T& value)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_same_v<D, std::nullptr_t>)
        return "null";
    else if constexpr (std::is_same_v<D, char>)
        return std::string(1, value);
    else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>)
        return std::string(value);
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        const char* text = value;
        return text ? std::string(text) : "null";
    }
    else if constexpr (std::is_convertible_v<const D&, std::string_view>)
        return std::string(std::string_view(value));
    else if constexpr (std::is_floating_point_v<D>) {
        if constexpr (std::is_same_v<D, float>)
            return FormatFloat(value);
        else
            return FormatDouble(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        return FormatInteger(value);
    else if constexpr (std::is_integral_v<D>)
        return FormatUnsigned(value);
    else if constexpr (std::is_enum_v<D>)
        return FormatInteger(static_cast<int64_t>(value));
    else if constexpr (Internal::IsOptional<D>::value)
        return value ? ToDisplay(*value) : "null";
    else if constexpr (IsNullableHandle<D>::value)
        return value ? ToDisplay(*value) : "null";
    else if constexpr (std::is_pointer_v<D>)
        return value ? ToDisplay(*value) : "null";
    else if constexpr (HasToText<D>)
        return ToText(value);
    else if constexpr (Streamable<D>) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else
        return TypeName(typeid(D));
}

// A value already turned into its text (or "null").
class TextValue {
public:
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, TextValue>)
    TextValue(const T& value) : text_(ToDisplay(value))
    {
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

} // namespace Engine::Text
