/*
 * Keeps one table, shared by the whole program, from a component type's name to the functions that
 * make, fill and find it. The table is a local static built on first use with the Transform
 * already in it, so registrations from static initialisers work in whatever order they run.
 */
#include "Engine/Scene/ComponentRegistry.h"

#include <map>

#include "Engine/Json/MathJson.h"
#include "Engine/Scene/Transform.h"

namespace Engine {
namespace {

std::map<std::string, ComponentRegistry::Entry, std::less<>>& Entries()
{
    static std::map<std::string, ComponentRegistry::Entry, std::less<>> entries = [] {
        std::map<std::string, ComponentRegistry::Entry, std::less<>> built;
        built["Transform"] = {
            [](SceneObject& o) -> Component& { return o.transform(); },
            [](Component& c, const nlohmann::json& fields) {
                auto& t = static_cast<Transform&>(c);
                Json::ReadField(fields, "localPosition", t.localPosition, "Transform");
                Json::ReadField(fields, "localRotation", t.localRotation, "Transform");
                Json::ReadField(fields, "localScale", t.localScale, "Transform");
            },
            [](SceneObject& o) -> Component* { return &o.transform(); },
        };
        return built;
    }();
    return entries;
}

} // namespace

// Registering a name again replaces its entry, "Transform" included.
void ComponentRegistry::Register(std::string name, Entry entry) { Entries()[std::move(name)] = std::move(entry); }

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name)
{
    auto& entries = Entries();
    auto it = entries.find(name);
    // The pointer stays valid through later registrations, since map nodes do not move.
    return it == entries.end() ? nullptr : &it->second;
}

} // namespace Engine
