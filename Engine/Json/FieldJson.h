#pragma once
// Reading the template fields of components: enumerations by name (or by number), and
// properties that are set through a setter.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Engine/Json/JsonMapper.h"

namespace Engine::Json {

// An enumeration whose values are 0, 1, ... in the order of the names.
template <class E, size_t N>
void ReadEnum(const nlohmann::json& fields, const char* key, E& out, const std::array<std::string_view, N>& names,
              const std::string& where)
{
    auto it = fields.find(key);
    if (it == fields.end())
        return;
    if (it->is_number_integer()) {
        int v = -1;
        ReadValue(*it, v, where + "." + key);
        if (v < 0 || static_cast<size_t>(v) >= N)
            throw JsonError("JSON " + where + "." + key + ": " + std::to_string(v) + " is out of range");
        out = static_cast<E>(v);
        return;
    }
    if (!it->is_string())
        throw JsonError("JSON " + where + "." + key + ": expected a name or a number");
    const auto& name = it->get_ref<const std::string&>();
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) {
            out = static_cast<E>(i);
            return;
        }
    throw JsonError("JSON " + where + "." + key + ": '" + name + "' is not one of its names");
}

// A value read and handed to a setter (a property that must notify or re-check).
template <class V, class Target, class Setter>
void ReadInto(const nlohmann::json& fields, const char* key, Target& target, Setter setter, const std::string& where)
{
    auto it = fields.find(key);
    if (it == fields.end())
        return;
    V value{};
    ReadValue(*it, value, where + "." + key);
    (target.*setter)(std::move(value));
}

} // namespace Engine::Json
