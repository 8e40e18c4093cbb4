#pragma once
// Fields that point at scene objects or components, in object templates: {"$ref": "a/b"} names
// an object by its path below the template's root, null is none. Such fields can only be read
// while a template is being made live.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

// The object at the path in the template being made; throws Json::JsonError when there is none
// or no template is being made.
SceneObject& ResolveTemplatePath(std::string_view path, const std::string& where);

template <class T>
void ReadReference(const nlohmann::json& j, Ref<T>& out, const std::string& where)
{
    if (j.is_null()) {
        out = {};
        return;
    }
    auto it = j.is_object() ? j.find("$ref") : j.end();
    if (it == j.end() || !it->is_string())
        throw Json::JsonError("JSON " + where + ": expected a reference {\"$ref\": path} or null, found " +
                              j.dump());
    SceneObject& o = ResolveTemplatePath(it->get<std::string>(), where);
    if constexpr (std::is_same_v<T, SceneObject>) {
        out = &o;
    } else if constexpr (std::is_same_v<T, Transform>) {
        out = &o.transform();
    } else {
        Ref<T> c = o.GetComponent<T>();
        if (!c)
            throw Json::JsonError("JSON " + where + ": the object '" + it->get<std::string>() +
                                  "' has no component of the field's type");
        out = c;
    }
}

} // namespace Engine
