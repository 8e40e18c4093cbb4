#pragma once
// A transform that places a UI element inside the rectangle of its parent element: anchors
// (fractions of the parent's rectangle), a pivot (a fraction of its own rectangle), a size
// delta and an anchored position, with the standard relations
//   size              = (anchorMax - anchorMin) * parent size + sizeDelta
//   offsetMin         = anchoredPosition - sizeDelta * pivot
//   offsetMax         = anchoredPosition + sizeDelta * (1 - pivot)
//   localPosition.xy  = (anchorMin + (anchorMax - anchorMin) * pivot - parent pivot) * parent size
//                       + anchoredPosition
// The local position is what is stored, so moving the transform moves the element, and the
// anchored position is read from it. An element whose parent is not an element (or that has no
// parent) sees a parent of size zero. When an element's size or pivot changes, the elements
// below it keep their anchored positions: they follow their anchors.
#include <vector>

#include "Engine/Math/Math.h"
#include "Engine/Math/Rect.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"

namespace Engine::UI {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    // The object's rect transform, made in place of its plain transform when it has none.
    static RectTransform& Of(SceneObject& object) { return object.UseTransform<RectTransform>(); }
    // The object's rect transform; none when it has a plain one.
    static Ref<RectTransform> Find(const SceneObject& object) { return dynamic_cast<RectTransform*>(&object.transform()); }

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    Vector2 offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
    Vector2 offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vector2(1, 1) - pivot_); }
    // The element's rectangle in its own local space (the pivot at the origin).
    Rect rect() const;

    // Each keeps the anchored position and the size delta (and so may move or resize the
    // element); the offsets keep the other offset.
    void setAnchorMin(Vector2 value);
    void setAnchorMax(Vector2 value);
    void setPivot(Vector2 value);
    void setSizeDelta(Vector2 value);
    void setAnchoredPosition(Vector2 value);
    void setOffsetMin(Vector2 value);
    void setOffsetMax(Vector2 value);
    // Makes the element this wide or tall, whatever its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rect transform of the parent object; none when the parent has a plain one or there is none.
    Ref<RectTransform> parentRect() const;

    static Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

private:
    // Where the anchored position is measured from, in the parent's local space.
    Vector2 AnchorReference() const;
    Vector2 ParentSize() const;
    // Runs a change of this element's anchors, pivot or size delta, keeping its own anchored
    // position and those of every element below it.
    template <class F>
    void Reshape(F&& change);
    void CollectBelow(std::vector<std::pair<RectTransform*, Vector2>>& out) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
};

} // namespace Engine::UI
