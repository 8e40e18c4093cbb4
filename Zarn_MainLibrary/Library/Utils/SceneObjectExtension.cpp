#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"

using Engine::Ref;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;

namespace SceneObjectExtension {

void SetVisible(const Ref<SceneObject>& obj, bool isVisible) { SetVisible(Ref<Transform>(&obj->transform()), isVisible); }

void SetVisible(const Ref<Transform>& transform, bool isVisible)
{
    SceneObject& owner = transform->gameObject();
    if (!owner.activeSelf())
        owner.SetActive(true); // hiding activates too: visibility is the scale alone
    transform->localScale = isVisible ? Vector3::one() : Vector3::zero();
}

bool IsVisible(const Ref<SceneObject>& obj) { return IsVisible(Ref<Transform>(&obj->transform())); }

bool IsVisible(const Ref<Transform>& transform)
{
    // The engine's vector equality: a squared length below 1e-10 counts as zero.
    Vector3 s = transform->localScale;
    return !(s.x * s.x + s.y * s.y + s.z * s.z < 9.99999944e-11f);
}

void SetLayer(const Ref<SceneObject>& obj, int layer, bool isAllchild)
{
    obj->layer = layer;
    if (!isAllchild)
        return;
    for (const auto& child : obj->children())
        SetLayer(child, layer, true);
}

void Normalize(const Ref<Transform>& trans)
{
    trans->setPosition(Vector3::zero());
    trans->setRotation(Engine::Quaternion::identity());
    trans->localScale = Vector3::one();
}

void NormalizeLocal(const Ref<Transform>& trans)
{
    trans->localPosition = Vector3::zero();
    trans->localRotation = Engine::Quaternion::identity();
    trans->localScale = Vector3::one();
}

} // namespace SceneObjectExtension
