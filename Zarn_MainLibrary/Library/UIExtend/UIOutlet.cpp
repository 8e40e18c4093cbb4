/*
 * Reads the outlet entries from JSON and resolves each one to an object or to a component on it
 * while the screen loads. A wrong type name or a missing component therefore stops the load with
 * the JSON path in the message, instead of surfacing at a later lookup.
 */
#include "Zarn_MainLibrary/Library/UIExtend/UIOutlet.h"

#include <string>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/ComponentRegistry.h"

// Beside the record (not in a nameless namespace), so that the mapper finds it for the list.
static void ReadFields(const nlohmann::json& j, UIOutlet::OutletInfo& info, const std::string& where)
{
    Engine::Json::ReadField(j, "Name", info.Name, where);
    Engine::Json::ReadField(j, "ComponentType", info.ComponentType, where);
    auto it = j.find("Object");
    // An entry without an Object keeps its reference unset, and its ComponentType is not checked.
    if (it == j.end())
        return;
    const std::string at = Engine::Json::PathOf(where, "Object");
    Engine::Ref<Engine::SceneObject> object;
    Engine::ReadReference(*it, object, at);
    // A null reference is stored as it is, even beside a ComponentType, so the type name is
    // checked only when there is an object to search.
    if (!object || info.ComponentType.empty()) {
        info.Object = object;
        return;
    }
    const Engine::ComponentRegistry::Entry* type = Engine::ComponentRegistry::Find(info.ComponentType);
    // A registered type that offers no find function is refused just like an unknown name.
    if (!type || !type->find)
        throw Engine::Json::JsonError("JSON " + Engine::Json::PathOf(where, "ComponentType") + ": '" +
                                      info.ComponentType + "' is not a component type");
    Engine::Component* component = type->find(*object);
    if (!component)
        throw Engine::Json::JsonError("JSON " + at + ": the object '" + object->name() + "' has no component '" +
                                      info.ComponentType + "'");
    info.Object = component;
}

namespace {

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<UIOutlet>("UIOutlet", [](UIOutlet& o, const nlohmann::json& f) {
        Engine::Json::ReadField(f, "OutletInfos", o.OutletInfos, "UIOutlet");
    });
    return true;
}();

} // namespace
