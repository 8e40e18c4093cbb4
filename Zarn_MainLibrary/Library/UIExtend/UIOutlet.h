#pragma once
// Named references to the objects of a screen, authored with the screen, for the game code to
// look up by name.
//
// In an object template each entry is {"Name": ..., "ComponentType": ..., "Object": {"$ref":
// path}}: the path names an object of the same template. With a ComponentType (a component
// type's name, as the templates know it) the entry holds that component of the object, which
// must have one; without, the object itself.
#include <string>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"

class UIOutlet : public Engine::Component {
public:
    struct OutletInfo {
        std::string Name;          // the key the game code looks up
        std::string ComponentType; // the type name of the referenced component
        Engine::Ref<Engine::Object> Object;
    };

    std::vector<OutletInfo> OutletInfos;
};
