/*
 * Moves or resizes one UI element by the cut-out sizes that CanvasAdaptive measured. Awake records
 * the authored position and offsets, and Reset computes from that record and the current sizes, so
 * CanvasAdaptive can call it after each measurement. The kind is read from the scene data under
 * "AdaptiveType".
 */
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIAdaptive.h"

#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {

void UIAdaptive::Awake()
{
    rectTransform = Engine::UI::RectTransform::Find(gameObject());
    if (rectTransform) {
        // Must be recorded before the first Reset, which overwrites these same values on the
        // element.
        anchoredPosition = rectTransform->anchoredPosition();
        offsetMax = rectTransform->offsetMax();
        offsetMin = rectTransform->offsetMin();
    }
    Reset();
}

void UIAdaptive::Reset()
{
    if (!rectTransform || !UIMgr::I || !UIMgr::I->canvasAdaptive)
        return;
    const auto h = static_cast<float>(UIMgr::I->canvasAdaptive->CutoutsHeight);
    const auto b = static_cast<float>(UIMgr::I->canvasAdaptive->CutoutsBottonHeight);
    const bool portrait = Settings::IsPortrait();
    auto& rt = *rectTransform;
    switch (AdaptiveType) {
    case EAdaptiveType::None:
        break;
    case EAdaptiveType::FullBackground:
        // Cancels the inset of a padded node: in portrait with h = 80 the node's top is 80 lower,
        // and an offset of +80 brings a stretched child back to the screen's edge. The authored
        // offsets are replaced, not added to.
        rt.setOffsetMax(portrait ? Engine::Vector2{0, h} : Engine::Vector2{h, 0});
        rt.setOffsetMin(portrait ? Engine::Vector2{0, -b} : Engine::Vector2{-b, 0});
        break;
    case EAdaptiveType::Top:
        rt.setAnchoredPosition(anchoredPosition + Engine::Vector2{0, h});
        break;
    case EAdaptiveType::Botton:
        rt.setOffsetMax(offsetMax);
        rt.setOffsetMin(offsetMin - Engine::Vector2{0, b});
        break;
    case EAdaptiveType::Left:
        rt.setAnchoredPosition(anchoredPosition + Engine::Vector2{-h, 0});
        break;
    case EAdaptiveType::Right:
        rt.setOffsetMax(offsetMax);
        rt.setOffsetMin(offsetMin + Engine::Vector2{b, 0});
        break;
    case EAdaptiveType::Center:
        // In portrait, insets of h = 80 and b = 20 lower the node's centre by 30; raising the
        // element by (80 - 20) / 2 = 30 puts it back at the screen's centre.
        rt.setAnchoredPosition(anchoredPosition +
                               (portrait ? Engine::Vector2{0, (h - b) / 2} : Engine::Vector2{-(h - b) / 2, 0}));
        break;
    }
}

namespace {

// The variable exists only so that its initialiser runs and registers the component.
[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<UIAdaptive>("UIAdaptive", [](UIAdaptive& a, const nlohmann::json& f) {
        // The names stand in the order of the EAdaptiveType values 0 to 6; a new kind has to be
        // added at the same place in both.
        Engine::Json::ReadEnum(f, "AdaptiveType", a.AdaptiveType,
            std::array<std::string_view, 7>{"None", "FullBackground", "Top", "Botton", "Left", "Right", "Center"},
            "UIAdaptive");
    });
    return true;
}();

} // namespace

} // namespace Zarn
