#pragma once
// Component types by name, for the object templates: how to add one to a scene object and how
// to fill its fields from the template's JSON.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class ComponentRegistry {
public:
    struct Entry {
        // Adds the component (or returns the one the object always has, like its Transform).
        std::function<Component&(SceneObject&)> create;
        // Fills fields from the template; may be empty for a component without fields.
        std::function<void(Component&, const nlohmann::json&)> apply;
        // The object's component of the type, none when it has none (a template field that
        // names a component by its type's name); may be empty when nothing needs it.
        std::function<Component*(SceneObject&)> find;
    };

    static void Register(std::string name, Entry entry);

    // A component type T; its fields are read with `apply`, or else through the JSON mapper
    // when T lists them with ZARN_JSON_FIELDS or ZARN_JSON_READ_FIELDS.
    template <class T>
    static void Register(std::string name, std::function<void(T&, const nlohmann::json&)> apply = {})
    {
        Entry entry;
        entry.create = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
        entry.find = [](SceneObject& o) -> Component* { return o.GetComponent<T>().get(); };
        if (apply)
            entry.apply = [apply](Component& c, const nlohmann::json& fields) { apply(static_cast<T&>(c), fields); };
        else if constexpr (requires(const nlohmann::json& j, T& t, const std::string& w) { ReadFields(j, t, w); })
            entry.apply = [](Component& c, const nlohmann::json& fields) {
                Json::ReadValue(fields, static_cast<T&>(c), std::string("fields"));
            };
        Register(std::move(name), std::move(entry));
    }

    // None when the name is not registered. "Transform" is always there.
    static const Entry* Find(std::string_view name);
};

} // namespace Engine

#define ZARN_COMPONENT_CONCAT2(a, b) a##b
#define ZARN_COMPONENT_CONCAT(a, b) ZARN_COMPONENT_CONCAT2(a, b)
// At namespace scope in the component's .cpp: makes the type known to the object templates
// under the name, when the library that holds it is loaded.
#define ZARN_REGISTER_COMPONENT(Type, Name)                                                             \
    [[maybe_unused]] static const bool ZARN_COMPONENT_CONCAT(zarnRegisteredComponent, __COUNTER__) =      \
        (::Engine::ComponentRegistry::Register<Type>(Name), true)
