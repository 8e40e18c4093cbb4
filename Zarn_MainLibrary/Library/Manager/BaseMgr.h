#pragma once
// Base of every manager: a singleton component on the one shared scene object "__Manager__",
// which survives scene loads and is never destroyed.
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

namespace Zarn {

template <class T>
class BaseMgr : public Engine::Component {
public:
    // The one instance; none until Create, and none again after Dispose or once the
    // component is destroyed.
    static inline Engine::Ref<T> I;

    static constexpr const char* ManagerObjectName = "__Manager__";

    static T& Create()
    {
        Engine::SceneObject* holder = Engine::SceneObject::Find(ManagerObjectName).get();
        if (!holder) {
            holder = &Engine::SceneObject::Create(ManagerObjectName);
            Engine::SceneObject::DontDestroyOnLoad(*holder);
        }
        T& manager = holder->GetOrAddComponent<T>();
        I = Engine::Ref<T>(manager);
        return manager;
    }

    virtual void Dispose() { I = nullptr; }
};

} // namespace Zarn
