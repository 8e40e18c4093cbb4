#pragma once
// The JSON object mapper: typed records to and from JSON text over nlohmann-json. A record lists
// its fields once with ZARN_JSON_FIELDS; reading keeps the record's own default for every key
// the text does not have, reads 64-bit integers exactly, and refuses a value of the wrong type
// or out of range with a JsonError that names the field. An integer field takes only a JSON
// integer (never a fraction, an exponent form or true) that fits its type.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Json/JsonParse.h"

namespace Engine::Json {

template <class T>
void ReadValue(const json& j, T& out, const std::string& where);
template <class T>
json WriteValue(const T& value);

namespace Internal {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A number or a flag is shown as it stands ("found 1.9"), anything else by its kind.
[[noreturn]] inline void Mismatch(const std::string& where, const char* expected, const json& j)
{
    throw JsonError("JSON " + where + ": expected " + expected + ", found " +
                    (j.is_number() || j.is_boolean() ? j.dump() : std::string(j.type_name())));
}

template <class T>
void ReadInteger(const json& j, T& out, const std::string& where)
{
    if (!j.is_number_integer())
        Mismatch(where, "an integer", j);
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            throw JsonError("JSON " + where + ": " + std::to_string(v) + " is out of range");
        out = static_cast<T>(v);
        return;
    }
    auto v = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<uint64_t>(v) > std::numeric_limits<T>::max())
            throw JsonError("JSON " + where + ": " + std::to_string(v) + " is out of range");
    } else if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        throw JsonError("JSON " + where + ": " + std::to_string(v) + " is out of range");
    }
    out = static_cast<T>(v);
}

} // namespace Internal

// The path of a key or an item below `where`, as the errors name it.
inline std::string PathOf(const std::string& where, std::string_view key)
{
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}
inline std::string PathOf(const std::string& where, size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

// Reads one key of an object into a field; an absent key leaves the field as it is.
template <class T>
void ReadField(const json& object, const char* key, T& field, const std::string& where = {})
{
    auto it = object.find(key);
    if (it == object.end())
        return;
    ReadValue(*it, field, PathOf(where, key));
}

// The value of a key that must be there; `object` must be an object.
inline const json& Member(const json& object, const char* key, const std::string& where = {})
{
    if (!object.is_object())
        Internal::Mismatch(where.empty() ? std::string("value") : where, "an object", object);
    auto it = object.find(key);
    if (it == object.end())
        throw JsonError("JSON " + PathOf(where, key) + ": missing");
    return *it;
}
inline const json& ArrayMember(const json& object, const char* key, const std::string& where = {})
{
    const json& value = Member(object, key, where);
    if (!value.is_array())
        Internal::Mismatch(PathOf(where, key), "an array", value);
    return value;
}
inline const json& ObjectMember(const json& object, const char* key, const std::string& where = {})
{
    const json& value = Member(object, key, where);
    if (!value.is_object())
        Internal::Mismatch(PathOf(where, key), "an object", value);
    return value;
}

// Reads a key that must be there, with the checks of ReadValue.
template <class T>
T Require(const json& object, const char* key, const std::string& where = {})
{
    T out{};
    ReadValue(Member(object, key, where), out, PathOf(where, key));
    return out;
}

template <class T>
void ReadValue(const json& j, T& out, const std::string& where)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            Internal::Mismatch(where, "true or false", j);
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        Internal::ReadInteger(j, out, where);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number())
            Internal::Mismatch(where, "a number", j);
        double v = j.get<double>();
        if (v < std::numeric_limits<T>::lowest() || v > std::numeric_limits<T>::max())
            throw JsonError("JSON " + where + ": " + j.dump() + " is out of range");
        out = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            Internal::Mismatch(where, "a text", j);
        out = j.get<std::string>();
    } else if constexpr (Internal::IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        typename T::value_type value{};
        ReadValue(j, value, where);
        out = std::move(value);
    } else if constexpr (Internal::IsVector<T>::value) {
        if (!j.is_array())
            Internal::Mismatch(where, "an array", j);
        T items;
        items.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            ReadValue(j[i], item, PathOf(where, i));
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else if constexpr (requires { ReadReference(j, out, where); }) {
        ReadReference(j, out, where);
    } else if constexpr (requires { ReadFields(j, out, where); }) {
        if (!j.is_object())
            Internal::Mismatch(where.empty() ? std::string("value") : where, "an object", j);
        ReadFields(j, out, where);
    } else {
        try {
            out = j.get<T>();
        } catch (const json::exception& e) {
            throw JsonError("JSON " + where + ": " + e.what());
        }
    }
}

template <class T>
json WriteValue(const T& value)
{
    if constexpr (Internal::IsOptional<T>::value) {
        return value ? WriteValue(*value) : json(nullptr);
    } else if constexpr (Internal::IsVector<T>::value) {
        json array = json::array();
        for (const auto& item : value)
            array.push_back(WriteValue(item));
        return array;
    } else if constexpr (requires(json& j) { WriteFields(j, value); }) {
        json object = json::object();
        WriteFields(object, value);
        return object;
    } else {
        return json(value);
    }
}

// Parses a whole text into a T. Malformed or too deeply nested text and mismatched values
// raise JsonError: game code calls the mapper and its failures are raised to it.
template <class T>
T ToObject(std::string_view text)
{
    auto j = Parse(text);
    if (!j)
        throw JsonError(j.error());
    T out{};
    ReadValue(*j, out, std::string());
    return out;
}

namespace Internal {
template <class T>
struct ResultOf {
    using type = Result<T>;
};
template <class T>
struct ResultOf<Result<T>> {
    using type = Result<T>;
};
} // namespace Internal

// Runs a reader built on the readers above (it gives a T or a Result<T>) and gives the
// JsonError they raise as its failure, after `context` ("bad manifest: "): the one place where
// a parser of stored or downloaded text turns the mapper's error into its Result.
template <class F>
auto ReadOrFail(std::string_view context, F&& read) -> typename Internal::ResultOf<std::invoke_result_t<F&>>::type
{
    try {
        return read();
    } catch (const JsonError& e) {
        return Fail(std::string(context) + e.what());
    }
}

template <class T>
std::string ToJson(const T& value)
{
    return WriteValue(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace Engine::Json

#define ZARN_JSON_READ_ONE(field) ::Engine::Json::ReadField(j, #field, r.field, where);
#define ZARN_JSON_WRITE_ONE(field) j[#field] = ::Engine::Json::WriteValue(r.field);
#define ZARN_JSON_READER(decl, Type, ...)                                                               \
    [[maybe_unused]] decl void ReadFields(const ::nlohmann::json& j, Type& r, const std::string& where)\
    {                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ZARN_JSON_READ_ONE, __VA_ARGS__))                     \
    }
#define ZARN_JSON_WRITER(decl, Type, ...)                                                               \
    [[maybe_unused]] decl void WriteFields(::nlohmann::json& j, const Type& r)                         \
    {                                                                                                  \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(ZARN_JSON_WRITE_ONE, __VA_ARGS__))                    \
    }

// Inside a record's body: lists the fields that the mapper reads and writes, by their own names.
#define ZARN_JSON_FIELDS(Type, ...)                                                                     \
    ZARN_JSON_READER(friend, Type, __VA_ARGS__) ZARN_JSON_WRITER(friend, Type, __VA_ARGS__)

// As ZARN_JSON_FIELDS, for records that are only read (component fields of object templates,
// which may hold references that have no text form of their own).
#define ZARN_JSON_READ_FIELDS(Type, ...) ZARN_JSON_READER(friend, Type, __VA_ARGS__)

// As ZARN_JSON_FIELDS, at namespace scope beside a type that cannot list its own fields.
#define ZARN_JSON_FIELDS_OF(Type, ...)                                                                  \
    ZARN_JSON_READER(inline, Type, __VA_ARGS__) ZARN_JSON_WRITER(inline, Type, __VA_ARGS__)
