/*
 * Implements the object tree, the component life cycle and the transform arithmetic. Objects are
 * created and destroyed through Runtime, which owns them, while parent and child links are plain
 * pointers kept here. A change of activity is announced down the tree, and each component's flags
 * make sure that OnEnable and OnDisable alternate. Callbacks may change the tree at any point, so
 * loops around them work on weak references and check again after each call. World placement is
 * not stored: it is worked out from the parent chain on each request.
 */
#include "Engine/Scene/SceneObject.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Internal/SqueezeHoles.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, SceneObject* parent)
{
    return Runtime::I().NewObject(std::move(name), parent);
}

Ref<SceneObject> SceneObject::Find(std::string_view name)
{
    // Walks objects in creation order, so of several active objects with the same name the oldest
    // is returned.
    for (const auto& o : Runtime::I().objects_)
        if (o && !o->destroying_ && o->name_ == name && o->activeInHierarchy())
            return Ref<SceneObject>(o.get());
    return {};
}

void SceneObject::Destroy(Object* object)
{
    // Only queued: an object scheduled between frames still takes part in the next Step until its
    // destroys are flushed.
    if (object)
        Runtime::I().ScheduleDestroy(*object);
}

void SceneObject::DestroyImmediate(Object* object)
{
    if (object)
        Runtime::I().DestroyNow(*object);
}

void SceneObject::DontDestroyOnLoad(SceneObject& object)
{
    // Only the flag on the root counts, so asking for a child keeps its whole tree.
    SceneObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    root->keep_ = true;
}

bool SceneObject::activeInHierarchy() const
{
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_)
            return false;
    return true;
}

bool SceneObject::keepAcrossScenes() const
{
    const SceneObject* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->keep_;
}

void SceneObject::SetActive(bool active)
{
    if (active_ == active)
        return;
    // Under an inactive parent both readings are false: the flag is stored and no callback is
    // sent.
    bool was = activeInHierarchy();
    active_ = active;
    bool now = activeInHierarchy();
    if (was != now)
        PropagateActivation(now);
}

void SceneObject::PropagateActivation(bool nowActive)
{
    // Callbacks may add or destroy components and objects, or toggle the object again: walk
    // what is here now, skip what is gone, and stop once the object no longer has the state
    // being announced (the later toggle has announced its own).
    auto life = Life();
    // The token must be tested first: once the object has been freed, none of its members may be
    // read.
    auto announcing = [&] { return life->alive && !destroying_ && activeInHierarchy() == nowActive; };
    std::vector<Ref<Component>> components;
    for (const auto& c : components_)
        components.emplace_back(c.get());
    for (const auto& ref : components) {
        if (!announcing())
            return;
        Component* c = ref.get();
        if (!c || c->destroying_)
            continue;
        if (nowActive) {
            if (!c->awoken_) {
                // Set before the call, so Awake runs once even if it throws or toggles the object.
                c->awoken_ = true;
                Runtime::Guard([c] { c->Awake(); });
                if (!ref || c->destroying_ || !announcing())
                    continue;
            }
            // Awake may already have caused OnEnable by switching enabled off and on; the flag
            // prevents a second one.
            if (c->enabled_ && !c->onEnableCalled_) {
                c->onEnableCalled_ = true;
                Runtime::Guard([c] { c->OnEnable(); });
            }
        } else if (c->onEnableCalled_) {
            c->onEnableCalled_ = false;
            Runtime::Guard([c] { c->OnDisable(); });
        }
    }
    std::vector<Ref<SceneObject>> children;
    for (SceneObject* child : children_)
        if (child)
            children.emplace_back(child);
    for (const auto& ref : children) {
        if (!announcing())
            return;
        SceneObject* child = ref.get();
        // A child that moved away is no longer this object's to announce. One switched off by its
        // own flag was inactive before and stays so, and its subtree is skipped with it.
        if (child && child->parent_ == this && child->active_)
            child->PropagateActivation(nowActive);
    }
}

void SceneObject::SetParent(SceneObject* parent)
{
    // An object being torn down stays where it is: its teardown frees it with its tree.
    if (parent == parent_ || destroying_)
        return;
    // Walks up from the new parent before anything is changed, so a refused move leaves the tree
    // as it was.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("SetParent: an object cannot be placed under itself");
    bool was = activeInHierarchy();
    // An object stays in its scene when it becomes a root: taken out of a kept tree it is kept.
    if (!parent)
        keep_ = keepAcrossScenes();
    // Cut only after keep_ has been settled, since that reads the old root through this link.
    if (parent_)
        parent_->UnlinkChild(*this);
    if (parent)
        parent->LinkChild(*this);
    // Compared across the whole move, so going from one active parent to another sends no
    // callbacks.
    bool now = activeInHierarchy();
    if (was != now)
        PropagateActivation(now);
}

Ref<SceneObject> SceneObject::FindChild(std::string_view path) const
{
    const SceneObject* at = this;
    // For "Arm/Hand" the first round looks for "Arm" and leaves "Hand"; the second finds no slash
    // and empties the path. An empty path gives the object itself.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        // The first match in sibling order is followed with no going back to a later namesake.
        // Inactive children are found too, unlike in Find.
        for (const SceneObject* child : at->children_)
            if (child && !child->destroying_ && child->name_ == part) {
                next = child;
                break;
            }
        if (!next)
            return {};
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return Ref<SceneObject>(const_cast<SceneObject*>(at));
}

void SceneObject::LinkChild(SceneObject& child)
{
    child.parent_ = this;
    child.childSlot_ = children_.size();
    children_.push_back(&child);
}

void SceneObject::UnlinkChild(SceneObject& child)
{
    // A hole and not an erase, so the siblings' slots stay valid and an open loop does not skip
    // anyone.
    children_[child.childSlot_] = nullptr;
    child.parent_ = nullptr;
    ++childHoles_;
    SqueezeChildren();
}

void SceneObject::SqueezeChildren()
{
    // Not under an open view: its loop reads the list by slot.
    if (openViews_ == 0)
        Internal::SqueezeHoles(children_, childHoles_, [](SceneObject& child, size_t i) { child.childSlot_ = i; });
}

// The end is fixed here, so children linked during the loop are not visited.
SceneObject::Children::Children(const SceneObject& owner)
    : owner_(const_cast<SceneObject*>(&owner)), end_(owner.children_.size())
{
    // While this is above zero the list is not squeezed, which keeps the loop's positions valid.
    ++owner.openViews_;
}

SceneObject::Children::~Children()
{
    // The owner may have gone during the loop; a live one squeezes what the loop left.
    if (SceneObject* owner = owner_.get(); owner && --owner->openViews_ == 0)
        owner->SqueezeChildren();
}

size_t SceneObject::Children::size() const
{
    const SceneObject* owner = owner_.get();
    // Counts the children there are now and not the range of the loop: 5 slots with 2 holes give
    // 3.
    return owner ? owner->children_.size() - owner->childHoles_ : 0;
}

SceneObject::Children::iterator SceneObject::Children::begin() const
{
    iterator it(this, 0);
    it.SkipHoles();
    return it;
}

Ref<SceneObject> SceneObject::Children::iterator::operator*() const
{
    const SceneObject* owner = view_->owner_.get();
    // At the end, or once the owner has gone, this gives an empty reference.
    return owner && at_ < view_->end_ ? Ref<SceneObject>(owner->children_[at_]) : Ref<SceneObject>();
}

SceneObject::Children::iterator& SceneObject::Children::iterator::operator++()
{
    ++at_;
    SkipHoles();
    return *this;
}

void SceneObject::Children::iterator::SkipHoles()
{
    const SceneObject* owner = view_->owner_.get();
    if (!owner) {
        // With the owner gone there is no list to read, so jumping to the end finishes the loop.
        at_ = view_->end_;
        return;
    }
    while (at_ < view_->end_ && !owner->children_[at_])
        ++at_;
}

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    // Registered before Awake, so components that Awake adds come later in the update order.
    Runtime::I().Register(*c);
    // On an object being torn down the component goes with it, unwoken.
    if (destroying_ || !activeInHierarchy())
        return;
    c->awoken_ = true;
    auto life = c->Life(); // Awake may destroy the component at once
    Runtime::Guard([c] { c->Awake(); });
    // Awake may have destroyed, disabled or already enabled the component, or deactivated the
    // object, so all of it is checked. The token comes first because the component's memory may be
    // gone.
    if (life->alive && !c->destroying_ && c->enabled_ && !c->onEnableCalled_ && activeInHierarchy()) {
        c->onEnableCalled_ = true;
        Runtime::Guard([c] { c->OnEnable(); });
    }
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> fresh)
{
    Transform* old = transform_;
    fresh->localPosition = old->localPosition;
    fresh->localRotation = old->localRotation;
    fresh->localScale = old->localScale;
    fresh->owner_ = this;
    // The life cycle flags are carried over, so the new transform does not get Awake, OnEnable or
    // Start a second time.
    fresh->awoken_ = old->awoken_;
    fresh->onEnableCalled_ = old->onEnableCalled_;
    fresh->started_ = old->started_;
    auto slot = std::find_if(components_.begin(), components_.end(), [old](const auto& c) { return c.get() == old; });
    // Must come before the slot is overwritten: that frees the old transform, whose place in the
    // update order is read here.
    Runtime::I().Replace(*old, *fresh);
    transform_ = fresh.get();
    *slot = std::move(fresh); // the plain transform goes; its handles read as none
}

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const
{
    return enabled_ && !destroying_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool value)
{
    if (enabled_ == value)
        return;
    enabled_ = value;
    // Only the flag is stored in these cases. For a component that is not being destroyed,
    // PropagateActivation acts on it when the object becomes active.
    if (!awoken_ || destroying_ || !owner_->activeInHierarchy())
        return;
    if (value && !onEnableCalled_) {
        onEnableCalled_ = true;
        // Nothing may touch the component after the callback, which can destroy it.
        Runtime::Guard([this] { OnEnable(); });
    } else if (!value && onEnableCalled_) {
        onEnableCalled_ = false;
        Runtime::Guard([this] { OnDisable(); });
    }
}

const Transform* Transform::ParentTransform() const
{
    const SceneObject* p = gameObject().parent_;
    return p ? p->transform_ : nullptr;
}

Ref<Transform> Transform::parent() const { return Ref<Transform>(const_cast<Transform*>(ParentTransform())); }

int Transform::GetSiblingIndex() const
{
    const SceneObject& o = gameObject();
    if (!o.parent_)
        return 0;
    const auto& siblings = o.parent_->children_;
    // Holes are not counted: with slots [A, hole, B], B is in slot 2 but has sibling index 1.
    return static_cast<int>(std::count_if(siblings.begin(), siblings.begin() + static_cast<std::ptrdiff_t>(o.childSlot_),
                                          [](const SceneObject* s) { return s != nullptr; }));
}

void Transform::SetAsLastSibling()
{
    SceneObject& o = gameObject();
    SceneObject* p = o.parent_;
    if (!p || o.destroying_)
        return;
    // Works on the links directly and not through SetParent, since the parent stays the same and
    // there is no activation change to announce.
    p->UnlinkChild(o);
    p->LinkChild(o);
}

void Transform::SetAsFirstSibling()
{
    SceneObject& o = gameObject();
    SceneObject* p = o.parent_;
    if (!p || o.destroying_)
        return;
    // The code below renumbers all slots, which would make a running loop repeat or miss children.
    if (p->openViews_ > 0)
        throw std::logic_error("SetAsFirstSibling: not while a loop over the parent's children runs");
    auto& siblings = p->children_;
    siblings[o.childSlot_] = nullptr;
    // Takes out the object's old place and any earlier holes, so the hole count ends at 0. Moving
    // C in [A, B, C] goes through [A, B] to [C, A, B].
    std::erase(siblings, nullptr);
    siblings.insert(siblings.begin(), &o);
    for (size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->childSlot_ = i;
    p->childHoles_ = 0;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // The local values stay as they are, so the object may move in the world.
    if (!worldPositionStays) {
        gameObject().SetParent(parent ? &parent->gameObject() : nullptr);
        return;
    }
    // Read before the move, while the old parent chain still applies.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    gameObject().SetParent(parent ? &parent->gameObject() : nullptr);
    setPosition(worldPosition);
    setRotation(worldRotation);
    // Solved per axis: a world scale of 6 under a parent scale of 2 gives 3 locally. An axis the
    // parent scales to 0 cannot be solved and gets 0.
    Vector3 s = parent ? parent->lossyScale() : Vector3::one();
    localScale = {s.x != 0 ? worldScale.x / s.x : 0, s.y != 0 ? worldScale.y / s.y : 0,
                  s.z != 0 ? worldScale.z / s.z : 0};
}

Vector3 Transform::TransformPoint(Vector3 local) const
{
    // Scale, then rotation, then offset, and the same again for each parent outwards. Without
    // rotation, x = 1 in an object at 1 with scale 1, under a parent at 10 with scale 2, gives 2
    // and then 10 + 4 = 14.
    Vector3 v = localPosition + localRotation * local.Scale(localScale);
    for (const Transform* p = ParentTransform(); p; p = p->ParentTransform())
        v = p->localPosition + p->localRotation * v.Scale(p->localScale);
    return v;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const
{
    // Into the parent's space first, then undo this placement: position, rotation, scale.
    const Transform* p = ParentTransform();
    // Recurses to the root first, so the outermost placement is undone first. With the values from
    // TransformPoint, 14 becomes (14 - 10) / 2 = 2 and then 2 - 1 = 1.
    Vector3 inParent = p ? p->InverseTransformPoint(world) : world;
    const Quaternion& r = localRotation;
    // Negating x, y and z gives the inverse only for a quaternion of unit length.
    Vector3 d = Quaternion{-r.x, -r.y, -r.z, r.w} * (inParent - localPosition);
    const Vector3& s = localScale;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

Vector3 Transform::position() const
{
    const Transform* p = ParentTransform();
    // The local position is already in the parent's space, so the object's own rotation and scale
    // have no part in it.
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vector3 world)
{
    const Transform* p = ParentTransform();
    if (!p) {
        localPosition = world;
        return;
    }
    // Undo the parent's placement: inverse rotation, then inverse scale.
    Quaternion r = p->rotation();
    Quaternion inv{-r.x, -r.y, -r.z, r.w};
    Vector3 s = p->lossyScale();
    // Under an unrotated parent at 10 with scale 2, a world x of 14 gives 4 here and a local x of
    // 2.
    Vector3 d = inv * (world - p->position());
    localPosition = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

Quaternion Transform::rotation() const
{
    Quaternion q = localRotation;
    // Parents multiply from the left, so the rotation nearest the object is applied first.
    for (const Transform* p = ParentTransform(); p; p = p->ParentTransform())
        q = p->localRotation * q;
    return q;
}

void Transform::setRotation(Quaternion world)
{
    const Transform* p = ParentTransform();
    if (!p) {
        localRotation = world;
        return;
    }
    Quaternion r = p->rotation();
    // World rotation is the parent's times the local one, so the parent's inverse goes on the
    // left.
    localRotation = Quaternion{-r.x, -r.y, -r.z, r.w} * world;
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    Vector3 toward = worldPosition - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (toward.normalized() == Vector3::zero())
        return;
    // Set as a world rotation, so the result holds under a rotated parent too.
    setRotation(Quaternion::LookRotation(toward, worldUp));
}

Vector3 Transform::lossyScale() const
{
    // A plain product per axis that ignores rotations: a local 2 under a parent's 0.5 gives 1.
    Vector3 s = localScale;
    for (const Transform* p = ParentTransform(); p; p = p->ParentTransform())
        s = s.Scale(p->localScale);
    return s;
}

} // namespace Engine
