/*
 * Builds a bounded knob on top of the scroll rect's dragging: each drag handler lets the base
 * class act first, then corrects or reports the result. Awake prepares the canvas group used by
 * the fades, and Start measures the home position and the radius on which the later handlers rely.
 * GoHome runs both on release and at the end of a drag; it only writes fixed positions, so running
 * it twice does no harm.
 */
#include "Zarn_MainLibrary/Library/UIExtend/JoystickComponent.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <stdexcept>

#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/UI/RectTransformUtility.h"
#include "Engine/UI/UITweenShortcuts.h"
#include "Zarn_MainLibrary/Library/UIExtend/Internal/Callbacks.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"

using Engine::Input::InputButton;
using Engine::Input::PointerEventData;
using Engine::Vector2;
using Engine::Vector3;
using UIExtendInternal::Call;

namespace {

// The vector divided by its length; (0, 0) for a length of 1e-5 or less.
Vector2 UnitOf(Vector2 v)
{
    float length = v.magnitude();
    return length > 1e-5f ? v * (1 / length) : Vector2{};
}

} // namespace

void JoystickComponent::Awake()
{
    ScrollRect::Awake();
    scrollSensitivity = 0; // the wheel does not move the knob
    inertia = false;       // the knob does not glide
    // The group is fetched here and nowhere else in the class, so the drag handlers test
    // canvasGroup as well: FreeAlpha may have been lowered below 1 after waking, when there is no
    // group to fade.
    if (FreeAlpha < 1) {
        canvasGroup = &GetAddComponent<Engine::UI::CanvasGroup>(Engine::Ref<Engine::SceneObject>(&gameObject()));
        canvasGroup->setAlpha(FreeAlpha);
    }
    ShowDirection(false);
}

void JoystickComponent::Start()
{
    if (!JoyBg || !content)
        throw std::logic_error("JoystickComponent on '" + gameObject().name() + "' needs JoyBg and the knob (content)");
    // Taken before a press can move the joystick, since GoHome returns to this position.
    originalPos = transform().localPosition;
    // Half the difference of the widths is how far the knob can travel before its edge meets the
    // background's; RadiusOffset adjusts that. Widths of 300 and 100 with the default -70 give
    // (300 - 100 - 70) * 0.5 = 65.
    mRadius = (JoyBg->sizeDelta().x - content->sizeDelta().x + RadiusOffset) * 0.5f;
}

void JoystickComponent::ShowDirection(bool show)
{
    if (JoyTouchDir)
        Engine::DOFade(*JoyTouchDir, show ? 1.0f : 0.0f, 0.3f);
}

void JoystickComponent::GoHome()
{
    transform().localPosition = originalPos;
    if (content)
        content->localPosition = Vector3::zero();
}

void JoystickComponent::OnPointerDown(PointerEventData& eventData)
{
    if (FixedPostion || eventData.button != InputButton::Left)
        return;
    // localPosition is relative to the parent, so the screen point is converted into the parent's
    // rectangle, not the joystick's own. When the conversion fails the joystick stays where it is.
    auto parent = Engine::UI::RectTransform::Of(gameObject()).parentRect();
    if (!parent)
        return;
    Vector2 local;
    if (Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, eventData.position, local))
        transform().localPosition = {local.x, local.y, 0};
}

// Unlike the press, the release looks at neither the button nor FixedPostion; a fixed joystick is
// merely set to the place it already has.
void JoystickComponent::OnPointerUp(PointerEventData&) { GoHome(); }

void JoystickComponent::OnBeginDrag(PointerEventData& eventData)
{
    ScrollRect::OnBeginDrag(eventData);
    Call(onDragState, true);
    ShowDirection(true);
    if (FreeAlpha < 1 && canvasGroup)
        Engine::DOFade(*canvasGroup, 1, 0.35f);
}

void JoystickComponent::OnDrag(PointerEventData& eventData)
{
    ScrollRect::OnDrag(eventData);
    if (!content)
        return;
    // The base class has just moved the knob with the pointer, possibly too far. With a radius of
    // 65, a knob at (78, 104) has length 130 and is pulled back along its direction to (39, 52).
    Vector2 p = content->anchoredPosition();
    if (p.magnitude() > mRadius)
        SetContentAnchoredPosition(UnitOf(p) * mRadius);
    // Read again because the limit above may have moved the knob; (39, 52) is then reported as
    // (0.6, 0.8).
    Vector2 knob = content->anchoredPosition();
    if (onMove)
        Call(onMove, ConstantSpeed ? UnitOf(knob) : Vector2{knob.x / mRadius, knob.y / mRadius});
    if (JoyTouchDir) {
        // Turn the marker's up axis toward the knob.
        Vector2 dir = UnitOf(knob);
        // The angle is measured from the up axis, counter-clockwise positive: a knob straight up
        // gives 0 degrees, one to the right gives atan2(-1, 0), or -90. The factor turns radians
        // into degrees.
        float degrees = std::atan2(-dir.x, dir.y) * 57.29578f;
        JoyTouchDir->transform().setRotation(Engine::Quaternion::Euler(0, 0, degrees));
    }
}

void JoystickComponent::OnEndDrag(PointerEventData& eventData)
{
    ScrollRect::OnEndDrag(eventData);
    Call(onDragState, false);
    GoHome();
    ShowDirection(false);
    if (FreeAlpha < 1 && canvasGroup)
        Engine::DOFade(*canvasGroup, FreeAlpha, 0.35f);
}

namespace {

// The joystick's own fields, and the scroll rect's movement rules authored with it.
[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<JoystickComponent>("JoystickComponent", [](JoystickComponent& j, const nlohmann::json& f) {
        const std::string where = "JoystickComponent";
        // This covers just the fields listed in the class's ZARN_JSON_READ_FIELDS; movementType
        // and elasticity are not among them and are read separately below.
        Engine::Json::ReadValue(f, j, where);
        Engine::Json::ReadEnum(f, "movementType", j.movementType,
                                     std::array<std::string_view, 3>{"Unrestricted", "Elastic", "Clamped"}, where);
        Engine::Json::ReadField(f, "elasticity", j.elasticity, where);
    });
    return true;
}();

} // namespace
