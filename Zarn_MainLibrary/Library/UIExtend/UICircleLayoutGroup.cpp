/*
 * Turns each layout child's index into an angle and the angle into an anchored position. All of it
 * happens in the vertical input pass, over the child list inherited from the base class.
 */
#include "Zarn_MainLibrary/Library/UIExtend/UICircleLayoutGroup.h"

#include "Engine/Json/FieldJson.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Math/Math.h"
#include "Engine/Scene/ComponentRegistry.h"

using Engine::UI::TextAnchor;

void UICircleLayoutGroup::CalculateLayoutInputVertical()
{
    const auto n = static_cast<float>(rectChildren_.size());
    float s = m_StartAxis;
    // Moves the start back by half the arc, in turns. Three children 45 degrees apart span 90, so
    // s drops by 0.125 and the places become -45, 0 and 45 degrees around the start direction.
    if (childAlignment == TextAnchor::MiddleLeft || childAlignment == TextAnchor::MiddleCenter ||
        childAlignment == TextAnchor::MiddleRight)
        s = s + m_Sapce * (n - 1) / -360 * 0.5f;
    if (n >= 1) {
        const float start = s * 360;
        for (size_t i = 0; i < rectChildren_.size(); ++i) {
            auto& child = *rectChildren_[i];
            const float step = m_Sapce * static_cast<float>(i);
            // Rotates an upward vector about z. With radius 165, an angle of 0 gives (0, 165) and
            // 90 gives (-165, 0), to the left.
            Engine::Vector3 p = Engine::Quaternion::Euler(0, 0, start + step) * Engine::Vector3{0, static_cast<float>(m_Radius), 0};
            child.setAnchoredPosition({p.x, p.y});
            if (m_RotateChild)
                child.localRotation = Engine::Quaternion::Euler(0, 0, step - start);
        }
    }
    // Positions are taken from the group's centre.
    for (auto& child : rectChildren_) {
        child->setAnchorMin({0.5f, 0.5f});
        child->setAnchorMax({0.5f, 0.5f});
    }
}

namespace {

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<UICircleLayoutGroup>("UICircleLayoutGroup", [](UICircleLayoutGroup& g, const nlohmann::json& f) {
        const std::string where = "UICircleLayoutGroup";
        Engine::Json::ReadField(f, "m_Radius", g.m_Radius, where);
        Engine::Json::ReadField(f, "m_Sapce", g.m_Sapce, where);
        Engine::Json::ReadField(f, "m_StartAxis", g.m_StartAxis, where);
        Engine::Json::ReadField(f, "m_RotateChild", g.m_RotateChild, where);
        // The alignment is an inherited field, authored as one of the anchor names.
        Engine::Json::ReadEnum(f, "childAlignment", g.childAlignment, Engine::UI::TextAnchorNames, where);
    });
    return true;
}();

} // namespace
