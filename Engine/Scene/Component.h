#pragma once
// A script component: lives on one scene object and receives the frame's notifications.
#include <cstdint>

#include "Engine/Scene/Object.h"

namespace Engine {

class SceneObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Lifecycle, in the order the runtime calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const;

    // The first component of the type on the same object; none if there is none.
    template <class T>
    Ref<T> GetComponent() const;

private:
    friend class SceneObject;
    friend class Runtime;

    SceneObject* owner_ = nullptr;
    uint64_t order_ = 0;      // position in the runtime's update order
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;
    bool started_ = false;
    bool destroying_ = false;
};

} // namespace Engine
