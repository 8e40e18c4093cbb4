/*
 * Sizes root canvases to the screen, lays out what is below them, and holds the scale factor and
 * aspect ratio arithmetic that this needs. A canvas joins a shared list in OnEnable and leaves it
 * in OnDisable; ForceUpdateCanvases walks that list, LateUpdate starts from the canvas itself, and
 * both lead to UpdateCanvas. There the scale factor comes first, because the rectangle is divided
 * by it, and the layout last, because controllers read the finished rectangle. The closing block
 * registers the JSON readers of the three components.
 */
#include "Engine/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ModuleStates.h"
#include "Engine/Json/FieldJson.h"
#include "Engine/Json/MathJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/UI/AspectRatioFitter.h"
#include "Engine/UI/CanvasScaler.h"
#include "Engine/UI/Layout.h"
#include "Engine/UI/Screen.h"

namespace Engine::UI {
namespace {

// The enabled canvases, in the order they were enabled; the engine's owner keeps the list, so
// a fresh engine starts with none.
struct EnabledCanvases {
    std::vector<Ref<Canvas>> canvases;
};

std::vector<Ref<Canvas>>& Enabled() { return ModuleStates::I().Get<EnabledCanvases>().canvases; }

// Children first, then the object's own elements.
void CalculateInputs(const SceneObject& object, void (ILayoutElement::*pass)())
{
    // An inactive object cuts off its whole subtree: nothing below it is measured.
    if (!object.activeInHierarchy())
        return;
    // Going down first lets a parent's element build its inputs on those its children have just
    // computed.
    for (auto&& child : object.children())
        if (child)
            CalculateInputs(*child, pass);
    for (auto&& c : object.GetComponents<Component>())
        if (auto* e = dynamic_cast<ILayoutElement*>(&*c); e && c->isActiveAndEnabled())
            (e->*pass)();
}

// The object's own controllers, then its children.
void Control(const SceneObject& object, void (ILayoutController::*pass)())
{
    if (!object.activeInHierarchy())
        return;
    // The reverse order of CalculateInputs: a child that sizes itself from its parent, as
    // AspectRatioFitter does, must find the parent's new rectangle.
    for (auto&& c : object.GetComponents<Component>())
        if (auto* e = dynamic_cast<ILayoutController*>(&*c); e && c->isActiveAndEnabled())
            (e->*pass)();
    for (auto&& child : object.children())
        if (child)
            Control(*child, pass);
}

} // namespace

// The horizontal axis is finished, sizes included, before the vertical one is measured, so a
// height may depend on a width that is already set. Swapping the middle two passes would measure
// heights against old widths.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root)
{
    const SceneObject& object = root.gameObject();
    CalculateInputs(object, &ILayoutElement::CalculateLayoutInputHorizontal);
    Control(object, &ILayoutController::SetLayoutHorizontal);
    CalculateInputs(object, &ILayoutElement::CalculateLayoutInputVertical);
    Control(object, &ILayoutController::SetLayoutVertical);
}

Canvas* FindCanvasAbove(const SceneObject& object)
{
    if (auto c = object.GetComponent<Canvas>())
        return &*c;
    for (auto p = object.parent(); p; p = p->parent())
        if (auto c = p->GetComponent<Canvas>())
            return &*c;
    return nullptr;
}

bool Canvas::isRootCanvas() const
{
    // The search starts at the parent because FindCanvasAbove also looks at the object it is given
    // and would find this canvas.
    auto p = gameObject().parent();
    return !p || !FindCanvasAbove(*p);
}

Canvas& Canvas::rootCanvas()
{
    Canvas* root = this;
    // Goes on to the top instead of stopping at the nearest canvas, so the last one found is the
    // outermost.
    for (auto p = gameObject().parent(); p; p = p->parent())
        if (auto c = p->GetComponent<Canvas>())
            root = &*c;
    return *root;
}

void Canvas::Awake() { RectTransform::Of(gameObject()); }

void Canvas::OnEnable() { Enabled().emplace_back(this); }

void Canvas::OnDisable()
{
    // Empty references are dropped along the way, so entries of canvases that are gone do not pile
    // up.
    std::erase_if(Enabled(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

void Canvas::LateUpdate()
{
    // A nested canvas is skipped because its root's layout pass already goes through it.
    if (isRootCanvas())
        UpdateCanvas();
}

void Canvas::UpdateCanvas()
{
    Canvas& root = rootCanvas();
    // The call goes one level deep at most, since the root is its own root canvas.
    if (&root != this) {
        root.UpdateCanvas();
        return;
    }
    RectTransform& rt = rectTransform();
    // A world-space canvas keeps the rectangle and scale it was given; only its layout is redone.
    if (renderMode != RenderMode::WorldSpace) {
        auto w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // Without an enabled scaler the factor set last stays in force.
        if (auto scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            setScaleFactor(scaler->ComputeScaleFactor(w, h));
        // With both anchors on one point, the size delta is the full size and not an addition to a
        // parent's size.
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({0, 0});
        rt.setPivot({0.5f, 0.5f});
        // On a 1600 x 1200 screen with factor 2 the rectangle is 800 x 600, and the scale of 2
        // brings it back to 1600 x 1200.
        rt.setSizeDelta({w / scaleFactor_, h / scaleFactor_});
        rt.localScale = {scaleFactor_, scaleFactor_, scaleFactor_};
        // The pivot is the centre, so half the screen size puts the lower left corner at the
        // origin.
        if (renderMode == RenderMode::ScreenSpaceOverlay)
            rt.localPosition = {w / 2, h / 2, 0};
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void Canvas::ForceUpdateCanvases()
{
    // Walks a copy, because layout code may enable or disable a canvas and so change the list
    // during the loop.
    auto canvases = Enabled();
    for (const auto& c : canvases)
        if (c && c->isActiveAndEnabled() && c->isRootCanvas())
            c->UpdateCanvas();
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const
{
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor;
    case ScaleMode::ConstantPhysicalSize:
        return 1;
    case ScaleMode::ScaleWithScreenSize:
        break;
    }
    // Keeps zero and negative sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    float rw = screenWidth / referenceResolution.x, rh = screenHeight / referenceResolution.y;
    // For a 1600 x 600 screen and an 800 x 600 reference the ratios are 2 and 1. Expand takes 1,
    // giving a 1600 x 600 canvas that holds the whole reference; Shrink takes 2, giving 800 x 300,
    // which never exceeds it.
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(rw, rh);
    case ScreenMatchMode::Shrink:
        return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // In log space doubling and halving cancel out: ratios 2 and 0.5 with match 0.5 give 0, so
    // factor 1, where a plain average would give 1.25.
    float logScale = std::log2(rw) * (1 - match) + std::log2(rh) * match;
    return std::exp2(logScale);
}

void AspectRatioFitter::setAspectMode(AspectMode mode)
{
    aspectMode_ = mode;
    Apply();
}

void AspectRatioFitter::setAspectRatio(float ratio)
{
    // The lower limit keeps Apply from dividing by zero.
    aspectRatio_ = std::clamp(ratio, 0.001f, 1000.0f);
    Apply();
}

void AspectRatioFitter::Apply()
{
    if (!isActiveAndEnabled() || aspectMode_ == AspectMode::None)
        return;
    if (auto canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
        return;
    RectTransform& rt = RectTransform::Of(gameObject());
    Rect own = rt.rect();
    switch (aspectMode_) {
    case AspectMode::None:
        return;
    case AspectMode::WidthControlsHeight:
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, own.width / aspectRatio_);
        return;
    case AspectMode::HeightControlsWidth:
        rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, own.height * aspectRatio_);
        return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        Ref<RectTransform> parent = rt.parentRect();
        if (!parent)
            return;
        Vector2 p = parent->rect().size();
        Vector2 size{p.y * aspectRatio_, p.y};
        // Picks the side that is taken from the parent. With a 400 x 300 parent and ratio 2, full
        // height needs a width of 600, which is not below 400. FitInParent therefore goes by width
        // and gets 400 x 200; EnvelopeParent keeps 600 x 300.
        bool widthFirst = (p.y * aspectRatio_ < p.x) == (aspectMode_ == AspectMode::EnvelopeParent);
        if (widthFirst)
            size = {p.x, p.x / aspectRatio_};
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({1, 1});
        // With the anchors on the parent's corners the size delta is the difference to the parent:
        // 400 x 200 in 400 x 300 gives (0, -100).
        rt.setSizeDelta(size - p);
        rt.setAnchoredPosition({0, 0});
        return;
    }
    }
}

namespace {

// The initializer runs for its side effect, the registrations; the bool only gives it a place to
// run.
[[maybe_unused]] const bool registered = [] {
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, const nlohmann::json& f) {
        const std::string where = "Canvas";
        // The names stand in the order of the enumerators, so a change to one list needs the same
        // change in the other.
        Json::ReadEnum(f, "renderMode", c.renderMode,
                         std::array<std::string_view, 3>{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"}, where);
        Json::ReadField(f, "worldCamera", c.worldCamera, where);
        Json::ReadField(f, "planeDistance", c.planeDistance, where);
        Json::ReadField(f, "sortingOrder", c.sortingOrder, where);
        Json::ReadField(f, "referencePixelsPerUnit", c.referencePixelsPerUnit, where);
    });
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, const nlohmann::json& f) {
        const std::string where = "CanvasScaler";
        Json::ReadEnum(f, "uiScaleMode", s.uiScaleMode,
                         std::array<std::string_view, 3>{"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"},
                         where);
        Json::ReadField(f, "referenceResolution", s.referenceResolution, where);
        Json::ReadEnum(f, "screenMatchMode", s.screenMatchMode,
                         std::array<std::string_view, 3>{"MatchWidthOrHeight", "Expand", "Shrink"}, where);
        Json::ReadField(f, "matchWidthOrHeight", s.matchWidthOrHeight, where);
        Json::ReadField(f, "scaleFactor", s.scaleFactor, where);
        Json::ReadField(f, "referencePixelsPerUnit", s.referencePixelsPerUnit, where);
    });
    ComponentRegistry::Register<AspectRatioFitter>("AspectRatioFitter", [](AspectRatioFitter& a, const nlohmann::json& f) {
        const std::string where = "AspectRatioFitter";
        auto mode = a.aspectMode();
        Json::ReadEnum(f, "aspectMode", mode,
                         std::array<std::string_view, 5>{"None", "WidthControlsHeight", "HeightControlsWidth",
                                                         "FitInParent", "EnvelopeParent"},
                         where);
        // Goes through the setter so the fitter applies the mode; a ratio set afterwards applies
        // it again.
        a.setAspectMode(mode);
        Json::ReadInto<float>(f, "aspectRatio", a, &AspectRatioFitter::setAspectRatio, where);
    });
    return true;
}();

} // namespace

} // namespace Engine::UI
