#include "Zarn_MainLibrary/Library/UIExtend/DragDirEventTrigger.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/ComponentRegistry.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/Callbacks.h"

using Engine::Input::PointerEventData;
using Engine::Vector2;
using Engine::Vector2Int;

namespace {

// The signed angle in degrees from `from` to `to`: positive turning left (counter-clockwise),
// 0 when either has no length.
float SignedAngle(Vector2 from, Vector2 to)
{
    float lengths = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
    if (lengths < 1e-15f)
        return 0;
    float cosine = std::clamp(Vector2::Dot(from, to) / lengths, -1.0f, 1.0f);
    float angle = std::acos(cosine) * 57.29578f;
    return from.x * to.y - from.y * to.x >= 0 ? angle : -angle;
}

// The reported direction of a swipe at angle a from straight up:
//   -45 <= a <  45   (0, -1)  upward
//    45 <= a <= 135  (-1, 0)  leftward
//  -135 <  a <= -45  (1, 0)   rightward
//   otherwise        (0, 1)   downward
Vector2Int Direction(float a)
{
    if (a >= -45 && a < 45)
        return {0, -1};
    if (a >= 45 && a <= 135)
        return {-1, 0};
    if (a > -135 && a <= -45)
        return {1, 0};
    return {0, 1};
}

} // namespace

void DragDirEventTrigger::OnPointerDown(PointerEventData& eventData)
{
    isPointerDown = true;
    isDragTriggered = false;
    startPostion = eventData.position;
}

void DragDirEventTrigger::OnPointerUp(PointerEventData&) { isPointerDown = false; }

void DragDirEventTrigger::OnDrag(PointerEventData& eventData)
{
    if (!isPointerDown)
        return;
    Vector2 d = eventData.position - startPostion;
    if (!(d.x * d.x + d.y * d.y > DragMinDis * DragMinDis))
        return;
    UIExtendInternal::Call(onDrag, Direction(SignedAngle({0, 1}, d)));
    isPointerDown = false;
    isDragTriggered = true;
}

void DragDirEventTrigger::OnPointerClick(PointerEventData&)
{
    if (isDragTriggered)
        return;
    UIExtendInternal::Call(onClick);
    isPointerDown = false;
    isDragTriggered = false;
}

ZARN_REGISTER_COMPONENT(DragDirEventTrigger, "DragDirEventTrigger");
