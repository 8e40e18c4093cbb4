#pragma once
// A viewport onto a larger content element. The normalized position is where the content sits:
// 0 shows its left (bottom) edge, 1 its right (top) edge; a content no larger than the view
// has nowhere to go.
//
// A pointer drags the content: from the beginning of a drag the content's anchored position
// follows the pointer's movement in the view's local units (canvas units), on the axes that
// scroll. The movement type decides what happens past the content's edges: Unrestricted lets
// it go anywhere; Clamped stops it at the view's edges; Elastic lets it go with growing
// resistance and springs it back over `elasticity` seconds after the drag. With inertia the
// content glides on after a drag, its speed falling by `decelerationRate` per second. The wheel
// moves it by scrollSensitivity per unit. Gliding and springing back run in LateUpdate, in
// real time, and only after a pointer moved the content: a position set by code stays where it
// is put. (A content smaller than the view counts as the view's size for the edges.)
#include "Engine/Core/Event.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

class ScrollRect : public Component,
                   public Input::IInitializePotentialDragHandler,
                   public Input::IBeginDragHandler,
                   public Input::IDragHandler,
                   public Input::IEndDragHandler,
                   public Input::IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // none: the scroll rect's own element
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return Normalized(0); }
    float verticalNormalizedPosition() const { return Normalized(1); }
    void setHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
    void setVerticalNormalizedPosition(float value) { SetNormalized(1, value); }

    void Awake() override { RectTransform::Of(gameObject()); }
    void LateUpdate() override;

    void OnInitializePotentialDrag(Input::PointerEventData& eventData) override;
    void OnBeginDrag(Input::PointerEventData& eventData) override;
    void OnDrag(Input::PointerEventData& eventData) override;
    void OnEndDrag(Input::PointerEventData& eventData) override;
    void OnScroll(Input::PointerEventData& eventData) override;

protected:
    // Moves the content to the anchored position, on the axes that scroll.
    virtual void SetContentAnchoredPosition(Vector2 position);

private:
    struct Bounds {
        Vector2 min, max;
    };
    // The view's rectangle and the content's, in the view's local space.
    void UpdateBounds();
    // How far the content, moved by delta, must move back to sit within the edges.
    Vector2 CalculateOffset(Vector2 delta) const;
    bool Dragging(const Input::PointerEventData& eventData) const;

    Bounds viewBounds_;
    Bounds contentBounds_;
    Vector2 velocity_;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    Vector2 previousPosition_;
    bool dragging_ = false;
    bool settling_ = false; // a pointer moved the content and it may still glide or spring back

    RectTransform& View() const;
    // The content's and the view's lower edges on the axis, in the view's space, and how much of
    // the content the view hides.
    bool Span(int axis, float& contentMin, float& viewMin, float& hidden) const;
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);
};

} // namespace Engine::UI
