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
    Vector3 position() const;
    void setPosition(Vector3 world);
    Quaternion rotation() const;
    void setRotation(Quaternion world);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    // The world point in this transform's local space (TransformPoint undone).
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    const Transform* ParentTransform() const;
};

} // namespace Engine
