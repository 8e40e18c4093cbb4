#pragma once
// Colour and JSON helpers shared with the hot-fix code. ToJson and ToObject go through the JSON
// object mapper and raise its Engine::Json::JsonError for malformed text or a value of the
// wrong type.
#include <string>
#include <string_view>

#include "Engine/Math/Color.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Json/MathJson.h"

namespace UtilsExtension {

inline Engine::Color SetAlpha(Engine::Color color, float alpha) { return {color.r, color.g, color.b, alpha}; }

template <class T>
std::string ToJson(const T& obj)
{
    return Engine::Json::ToJson(obj);
}

template <class T>
T ToObject(std::string_view json)
{
    return Engine::Json::ToObject<T>(json);
}

} // namespace UtilsExtension

using UtilsExtension::SetAlpha;
