#pragma once
// A viewport onto a larger content element. The normalized position is where the content sits:
// 0 shows its left (bottom) edge, 1 its right (top) edge; a content no larger than the view
// has nowhere to go. Dragging comes from the input layer through the positions.
#include "Engine/Core/Event.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/UI/RectTransform.h"

namespace Engine::UI {

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // none: the scroll rect's own element
    bool horizontal = true;
    bool vertical = true;
    Event<Vector2> onValueChanged;

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void setNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return Normalized(0); }
    float verticalNormalizedPosition() const { return Normalized(1); }
    void setHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
    void setVerticalNormalizedPosition(float value) { SetNormalized(1, value); }

    void Awake() override { RectTransform::Of(gameObject()); }

private:
    RectTransform& View() const;
    // The content's and the view's lower edges on the axis, in the view's space, and how much of
    // the content the view hides.
    bool Span(int axis, float& contentMin, float& viewMin, float& hidden) const;
    float Normalized(int axis) const;
    void SetNormalized(int axis, float value);
};

} // namespace Engine::UI
