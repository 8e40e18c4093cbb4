/*
 * Moves a content element behind a view by normalized position, pointer drag, wheel, glide and
 * spring. Drag and wheel handlers compute a wanted anchored position, correct it with
 * CalculateOffset and apply it through SetContentAnchoredPosition, which also tells the listeners.
 * LateUpdate carries the motion on after release, as long as settling_ is set. CalculateOffset
 * works on cached bounds, so UpdateBounds has to run before it whenever the content or view may
 * have changed.
 */
#include "Engine/UI/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Engine/Core/Time.h"
#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/RectTransformUtility.h"

namespace Engine::UI {

// Without a viewport the scroll rect's own element is the view.
RectTransform& ScrollRect::View() const { return viewport ? *viewport : RectTransform::Of(gameObject()); }

bool ScrollRect::Span(int axis, float& contentMin, float& viewMin, float& hidden) const
{
    if (!content)
        return false;
    const RectTransform& view = View();
    Rect c = content->rect(), v = view.rect();
    // The content's lower edge in the view's space: its position below the view plus its rect.
    Vector3 offset = content->position() - view.position();
    Vector3 scale = view.lossyScale();
    float local = axis == 0 ? (scale.x != 0 ? offset.x / scale.x : 0) : (scale.y != 0 ? offset.y / scale.y : 0);
    contentMin = local + (axis == 0 ? c.xMin() : c.yMin());
    viewMin = axis == 0 ? v.xMin() : v.yMin();
    // Negative when the content is smaller than the view; callers test for that before dividing by
    // it.
    hidden = (axis == 0 ? c.width - v.width : c.height - v.height);
    return true;
}

float ScrollRect::Normalized(int axis) const
{
    float contentMin = 0, viewMin = 0, hidden = 0;
    if (!Span(axis, contentMin, viewMin, hidden))
        return 0;
    // Nothing to scroll, so the answer is just which side the content lies on: 1 when its lower
    // edge is below the view's, else 0.
    if (hidden <= 0)
        return viewMin > contentMin ? 1.0f : 0.0f;
    // A content of 1000 in a view of 400 hides 600; with lower edges at -500 and -200 the result
    // is 300 / 600 = 0.5. At 0 the lower edges meet, at 1 the upper ones.
    return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalized(int axis, float value)
{
    float contentMin = 0, viewMin = 0, hidden = 0;
    if (!Span(axis, contentMin, viewMin, hidden) || hidden <= 0)
        return;
    // The inverse of Normalized: with a lower view edge of -200 and 600 hidden, the value 1 wants
    // the content's lower edge at -800.
    float wanted = viewMin - value * hidden;
    float move = wanted - contentMin;
    if (move == 0)
        return;
    Vector2 p = content->anchoredPosition();
    if (axis == 0)
        p.x += move;
    else
        p.y += move;
    content->setAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::setNormalizedPosition(Vector2 value)
{
    // Each axis measures afresh and notifies for itself, so a move on both raises onValueChanged
    // twice.
    SetNormalized(0, value.x);
    SetNormalized(1, value.y);
}

// Pointer drags, the wheel, gliding and springing back.

namespace {

float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far an elastic content goes when pulled `overStretching` past its edge in a view of the size.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize == 0)
        return 0;
    // The pull flattens out and stays below the view's size: in a view of 400, pulling 100 past
    // the edge gives about 48, pulling 400 about 142.
    float pulled = (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize;
    return overStretching < 0 ? -pulled : pulled;
}

// A critically damped spring toward the target, reaching it in about smoothTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x), the decay of the spring over this step.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // True when the step passed or just met the target; the output then stops there and the
    // velocity becomes 0. The division needs dt above zero, which LateUpdate ensures.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

} // namespace

bool ScrollRect::Dragging(const Input::PointerEventData& eventData) const
{
    return eventData.button == Input::InputButton::Left && isActiveAndEnabled() && content;
}

void ScrollRect::UpdateBounds()
{
    RectTransform& view = View();
    Rect v = view.rect();
    viewBounds_ = {v.min(), v.min() + v.size()};
    if (!content) {
        contentBounds_ = {};
        return;
    }
    Rect c = content->rect();
    Vector2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 max{-min.x, -min.y};
    // All four corners are taken because a rotated content can have its extremes at any of them.
    for (Vector2 corner : {c.min(), Vector2{c.xMax(), c.yMin()}, Vector2{c.xMin(), c.yMax()}, c.min() + c.size()}) {
        Vector3 p = view.InverseTransformPoint(content->TransformPoint({corner.x, corner.y, 0}));
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    // A content smaller than the view counts as the view's size, placed by its pivot.
    for (int axis = 0; axis < 2; ++axis) {
        // A content of 100 in a view of 400 leaves an excess of 300. With pivot 1 all of it goes
        // below the minimum, so the upper edge stays put and is the one held against the view's.
        float excess = (Axis(viewBounds_.max, axis) - Axis(viewBounds_.min, axis)) - (Axis(max, axis) - Axis(min, axis));
        if (excess <= 0)
            continue;
        float pivot = Axis(content->pivot(), axis);
        Axis(min, axis) -= excess * pivot;
        Axis(max, axis) += excess * (1 - pivot);
    }
    contentBounds_ = {min, max};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset;
    if (movementType == MovementType::Unrestricted)
        return offset;
    const bool scrolls[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!scrolls[axis])
            continue;
        // Gives the correction that closes a gap after moving by delta: content -500 to 500, view
        // -200 to 200, delta 400 puts the lower edge at -100, so the offset is -100. UpdateBounds
        // makes the content at least as large as the view, so an axis has a gap on one side at
        // most.
        float min = Axis(contentBounds_.min, axis) + Axis(delta, axis);
        float max = Axis(contentBounds_.max, axis) + Axis(delta, axis);
        if (min > Axis(viewBounds_.min, axis))
            Axis(offset, axis) = Axis(viewBounds_.min, axis) - min;
        else if (max < Axis(viewBounds_.max, axis))
            Axis(offset, axis) = Axis(viewBounds_.max, axis) - max;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    if (!content)
        return;
    Vector2 now = content->anchoredPosition();
    // An axis that does not scroll keeps its present position, whatever the caller computed.
    if (!horizontal)
        position.x = now.x;
    if (!vertical)
        position.y = now.y;
    // Listeners hear only real moves, and the bounds are brought up to date before they do.
    if (position == now)
        return;
    content->setAnchoredPosition(position);
    UpdateBounds();
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(Input::PointerEventData& eventData)
{
    // Stops a glide on the press itself, even if no drag follows.
    if (eventData.button == Input::InputButton::Left)
        velocity_ = {};
}

void ScrollRect::OnBeginDrag(Input::PointerEventData& eventData)
{
    if (!Dragging(eventData))
        return;
    UpdateBounds();
    // dragging_ is set only once a start point is known, so OnDrag cannot measure from an old one.
    // On a world-space canvas there is no point and the drag does not begin.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), eventData.position, pointerStartLocalCursor_))
        return;
    contentStartPosition_ = content->anchoredPosition();
    previousPosition_ = contentStartPosition_;
    dragging_ = true;
    // Wakes LateUpdate, which measures the drag's speed from previousPosition_.
    settling_ = true;
}

void ScrollRect::OnDrag(Input::PointerEventData& eventData)
{
    if (!dragging_ || !Dragging(eventData))
        return;
    Vector2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), eventData.position, cursor))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than summed per event, so corrections at the edge
    // do not pile up: a pointer back at its start brings the content back too.
    Vector2 position = contentStartPosition_ + (cursor - pointerStartLocalCursor_);
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    // Puts the content exactly at the edge. For an elastic one the loop below then lets it past by
    // the damped pull; the offset points back inward, hence the subtraction.
    position = position + offset;
    if (movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (Axis(offset, axis) != 0)
                Axis(position, axis) -= RubberDelta(Axis(offset, axis), Axis(viewBounds_.max, axis) - Axis(viewBounds_.min, axis));
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(Input::PointerEventData& eventData)
{
    // The velocity is kept, and LateUpdate turns it into the glide.
    if (eventData.button == Input::InputButton::Left)
        dragging_ = false;
}

void ScrollRect::OnScroll(Input::PointerEventData& eventData)
{
    if (!isActiveAndEnabled() || !content)
        return;
    UpdateBounds();
    // Away from the user scrolls toward the content's top: the content moves down.
    Vector2 delta{eventData.scrollDelta.x, -eventData.scrollDelta.y};
    // With a single scrolling axis the stronger wheel component drives it, so a sideways wheel
    // also scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    } else if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // An elastic content may be wheeled past its edge; settling_ below lets LateUpdate spring it
    // back.
    if (movementType == MovementType::Clamped)
        position = position + CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    settling_ = true;
}

void ScrollRect::LateUpdate()
{
    if (!content || !settling_)
        return;
    float dt = Time::unscaledDeltaTime();
    // The steps below divide by dt.
    if (dt <= 0)
        return;
    UpdateBounds();
    Vector2 offset = CalculateOffset({});
    Vector2 now = content->anchoredPosition();
    if (!dragging_) {
        // At rest with no gap to close: the work stops until a drag or the wheel sets settling_
        // again.
        if (offset == Vector2{} && velocity_ == Vector2{}) {
            settling_ = false;
            return;
        }
        Vector2 position = now;
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = Axis(velocity_, axis);
            // Each axis chooses for itself: the spring takes over while there is a gap, otherwise
            // the content glides.
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                Axis(position, axis) = SmoothDamp(Axis(now, axis), Axis(now, axis) + Axis(offset, axis), speed, elasticity, dt);
                if (std::abs(speed) < 1)
                    speed = 0;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.25, half a second halves the speed. Speeds under 1 are cut to 0 so that the
                // glide ends.
                speed *= std::pow(decelerationRate, dt);
                if (std::abs(speed) < 1)
                    speed = 0;
                Axis(position, axis) += speed * dt;
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position = position + CalculateOffset(position - now);
        SetContentAnchoredPosition(position);
    } else if (inertia) {
        Vector2 moved = (content->anchoredPosition() - previousPosition_) * (1 / dt);
        // Blends toward the latest speed, at 0.02 seconds a fifth of the way, so one uneven frame
        // does not set the glide and holding still before release lets it fade.
        float t = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (moved - velocity_) * t;
    }
    previousPosition_ = content->anchoredPosition();
}

namespace {

// Registers the component by name, with the reader of its template fields, when this constant is
// initialised.
[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<ScrollRect>("ScrollRect", [](ScrollRect& s, const nlohmann::json& f) {
        const std::string where = "ScrollRect";
        Json::ReadField(f, "content", s.content, where);
        Json::ReadField(f, "viewport", s.viewport, where);
        Json::ReadField(f, "horizontal", s.horizontal, where);
        Json::ReadField(f, "vertical", s.vertical, where);
        Json::ReadEnum(f, "movementType", s.movementType,
                         std::array<std::string_view, 3>{"Unrestricted", "Elastic", "Clamped"}, where);
        Json::ReadField(f, "elasticity", s.elasticity, where);
        Json::ReadField(f, "inertia", s.inertia, where);
        Json::ReadField(f, "decelerationRate", s.decelerationRate, where);
        Json::ReadField(f, "scrollSensitivity", s.scrollSensitivity, where);
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
