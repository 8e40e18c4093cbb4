#pragma once
// Local placement of a scene object relative to its parent.
#include "Engine/Scene/Component.h"
#include "Engine/Math/Math.h"

namespace Engine {

class Transform : public Component {
public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    // The parent object's transform; none at the root.
    Ref<Transform> parent() const;
    // Moves the object under the parent's object (none: to the root). With worldPositionStays
    // the world position, rotation and scale are kept and the local ones recomputed; without
    // it the local placement is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // The place among the parent's children (0 for the first; 0 at the root). The last child is
    // drawn last, over its siblings.
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    // Not while a loop over the parent's children runs (it would shift the loop's places).
    void SetAsFirstSibling();
    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    // The world rotation as Euler angles in degrees, and the local one.
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 world) { setRotation(Quaternion::Euler(world)); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vector3 local) { localRotation = Quaternion::Euler(local); }
    // The object's forward axis (z) in the world.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // Turns the object so that its forward axis points at the world position, its up axis
    // toward worldUp. Does nothing when the position is where the object stands.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    // The world point in this transform's local space (TransformPoint undone).
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    const Transform* ParentTransform() const;
};

} // namespace Engine
