#pragma once
// A scene object: a name, an active flag, a layer and a tag, a place in the hierarchy and its
// components. The runtime owns every scene object and component; callers hold Ref handles.
#include <cstddef>
#include <cstdint>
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
    class Children;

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
    // A label scripts look objects up by; the main camera is the camera tagged "MainCamera".
    std::string tag = "Untagged";
    bool CompareTag(std::string_view value) const { return tag == value; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool keepAcrossScenes() const;

    // None at the root.
    Ref<SceneObject> parent() const { return Ref<SceneObject>(parent_); }
    // The children in their order, as handles (see Children).
    Children children() const;
    // Moves the object under a new parent (none: to the root), keeping its local placement.
    // It becomes the parent's last child.
    void SetParent(SceneObject* parent);
    // The child with the name, searched by path "a/b" below this object; none if there is none.
    Ref<SceneObject> FindChild(std::string_view path) const;

    Transform& transform() const { return *transform_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args)
    {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    // The first component of the type that is not being destroyed; none if there is none.
    template <class T>
    Ref<T> GetComponent() const
    {
        return Ref<T>(FindComponent<T>());
    }

    template <class T>
    T& GetOrAddComponent()
    {
        if (T* t = FindComponent<T>())
            return *t;
        return AddComponent<T>();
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

    // Every component of the type that is not being destroyed, in the order they were added.
    template <class T>
    std::vector<Ref<T>> GetComponents() const
    {
        std::vector<Ref<T>> out;
        CollectComponents<T>(out);
        return out;
    }

    // The object's components of the type and those of its children, depth first; inactive
    // objects only when asked.
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<Ref<T>> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

private:
    friend class Runtime;
    friend class Transform;
    explicit SceneObject(std::string name);

    template <class T>
    T* FindComponent() const
    {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                return t;
        return nullptr;
    }

    template <class T>
    void CollectComponents(std::vector<Ref<T>>& out) const
    {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_)
                out.emplace_back(t);
    }

    template <class T>
    void CollectInChildren(std::vector<Ref<T>>& out, bool includeInactive) const
    {
        if (!includeInactive && !activeInHierarchy())
            return;
        CollectComponents<T>(out);
        for (const SceneObject* child : children_)
            if (child)
                child->CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    void PropagateActivation(bool nowActive);
    // The child list keeps its order: a child leaving leaves a hole (constant time), and the
    // holes are squeezed out once they are half the list and no Children view is open.
    void LinkChild(SceneObject& child);
    void UnlinkChild(SceneObject& child);
    void SqueezeChildren();

    std::string name_;
    bool active_ = true;
    bool keep_ = false;
    bool destroying_ = false;
    SceneObject* parent_ = nullptr;
    size_t childSlot_ = 0;                 // this object's place in its parent's children_
    std::vector<SceneObject*> children_;   // null where a child has left
    size_t childHoles_ = 0;
    mutable int openViews_ = 0;            // Children views over children_ now alive
    size_t objectSlot_ = 0;                // this object's place in the runtime's object list
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
};

// A read-only view of an object's children, in order, yielding Ref handles. While the view
// lives the child list stays where it is, so a loop over it may change the hierarchy: children
// destroyed or moved away before the loop reaches them are skipped, children added during the
// loop are not visited, and the loop ends early when the object itself is destroyed. Use it for
// one loop; it cannot be copied.
class SceneObject::Children {
public:
    class iterator {
    public:
        using value_type = Ref<SceneObject>;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        Ref<SceneObject> operator*() const;
        iterator& operator++();
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        friend class Children;
        iterator(const Children* view, size_t at) : view_(view), at_(at) {}
        void SkipHoles();

        const Children* view_ = nullptr;
        size_t at_ = 0;
    };

    explicit Children(const SceneObject& owner);
    ~Children();
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    iterator begin() const;
    iterator end() const { return iterator(this, end_); }
    // The number of children now (holes left by children that left do not count).
    size_t size() const;
    bool empty() const { return size() == 0; }

private:
    Ref<SceneObject> owner_;
    size_t end_ = 0;
};

inline SceneObject::Children SceneObject::children() const { return Children(*this); }

template <class T>
Ref<T> Component::GetComponent() const
{
    return owner_->GetComponent<T>();
}

} // namespace Engine
