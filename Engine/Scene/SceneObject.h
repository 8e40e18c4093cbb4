#pragma once
// A scene object: a name, an active flag, a layer, a place in the hierarchy and its
// components. The runtime owns every scene object; callers hold Ref handles.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Transform.h"

namespace Engine {

class SceneObject : public Object {
public:
    // A new active object at the root of the scene, or under the given parent.
    static SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    // The first active object with the name, in creation order; none if there is none.
    static Ref<SceneObject> Find(std::string_view name);
    // Destroys at the end of the frame (scene objects with their children, or one component).
    static void Destroy(Object* object);
    static void DestroyImmediate(Object* object);
    // Keeps the object's root across scene unloads.
    static void DontDestroyOnLoad(SceneObject& object);

    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int layer = 0;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool keepAcrossScenes() const;

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Moves the object under a new parent (none: to the root), keeping its local placement.
    void SetParent(SceneObject* parent);
    // The child with the name, searched by path "a/b" below this object.
    SceneObject* FindChild(std::string_view path) const;

    Transform& transform() const { return *transform_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                return t;
        return nullptr;
    }

    // Gives the object a transform of a type derived from Transform (a RectTransform) in place
    // of its plain one, with the same placement; the one it has when it already is a T.
    // Handles to the plain transform read as none afterwards.
    template <class T>
        requires std::is_base_of_v<Transform, T>
    T& UseTransform()
    {
        if (auto* t = dynamic_cast<T*>(transform_))
            return *t;
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        ReplaceTransform(std::move(owned));
        return ref;
    }

    template <class T>
    T& GetOrAddComponent()
    {
        if (T* t = GetComponent<T>())
            return *t;
        return AddComponent<T>();
    }

    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                out.push_back(t);
        return out;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Runtime;
    explicit SceneObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const
    {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (SceneObject* child : children_)
            child->CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    void PropagateActivation(bool nowActive);

    std::string name_;
    bool active_ = true;
    bool keep_ = false;
    bool destroying_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
};

template <class T>
T* Component::GetComponent() const
{
    return owner_->GetComponent<T>();
}

} // namespace Engine
