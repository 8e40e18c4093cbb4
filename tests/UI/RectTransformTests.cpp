// Rect transforms, canvases and their scalers, the layout passes and UI object templates.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/UI/AspectRatioFitter.h"
#include "Engine/UI/CanvasScaler.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/Text.h"
#include "UITestSupport.h"

using namespace UITests;
using Engine::Vector2;
using Engine::Vector3;
using namespace Engine::UI;

namespace {

// Compares each axis on its own with a tolerance of 0.001, enough for float rounding and for
// factors written to four decimals; what names the quantity in a failure.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

class RectTransformTest : public UITest {
protected:
    // A 400 x 200 parent with its pivot at its lower-left corner.
    RectTransform& Parent()
    {
        // With the pivot at the corner, a child's localPosition is measured from there, so the
        // parent's centre lies at (200, 100) in the expected values.
        auto& p = Element("Parent");
        p.setPivot({0, 0});
        p.setSizeDelta({400, 200});
        return p;
    }
};

} // namespace

// The size is sizeDelta plus the anchors' span times the parent's size. The local position is
// anchoredPosition plus the point that the pivot picks between the anchors. In the last case the
// width is 0 + 1 x 400 = 400, and x is 0.5 x 400 + 0 = 200.
TEST_F(RectTransformTest, OffsetsSizeAndLocalPositionFollowTheStandardRelations)
{
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Vector2 offsetMin, offsetMax, size, local;
    };
    const Case cases[] = {
        // centred, fixed size
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {-40, -5}, {60, 45}, {100, 50}, {210, 120}},
        // stretched over the parent, inset by 10
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10}, {-10, -10}, {380, 180}, {200, 100}},
        // pinned to the top-left corner with a top-left pivot
        {{0, 1}, {0, 1}, {0, 1}, {80, 40}, {5, -5}, {5, -45}, {85, -5}, {80, 40}, {5, 195}},
        // stretched horizontally along the bottom
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 7}, {0, 7}, {0, 37}, {400, 30}, {200, 7}},
    };
    auto& parent = Parent();
    for (const auto& c : cases) {
        auto& rt = Element("Child", &parent.gameObject());
        rt.setAnchorMin(c.anchorMin);
        rt.setAnchorMax(c.anchorMax);
        rt.setPivot(c.pivot);
        rt.setSizeDelta(c.sizeDelta);
        rt.setAnchoredPosition(c.anchoredPosition);
        // offsetMin is anchoredPosition less pivot times sizeDelta, and offsetMax adds sizeDelta
        // to that. In the first case (10, 20) - (50, 25) = (-40, -5), then + (100, 50) = (60, 45).
        ExpectNear(rt.offsetMin(), c.offsetMin, "offsetMin");
        ExpectNear(rt.offsetMax(), c.offsetMax, "offsetMax");
        ExpectNear(rt.rect().size(), c.size, "size");
        ExpectNear({rt.localPosition.x, rt.localPosition.y}, c.local, "localPosition");
        // Writing the offsets back gives the same element.
        rt.setOffsetMin(c.offsetMin);
        rt.setOffsetMax(c.offsetMax);
        // The way back: sizeDelta is the difference of the offsets, (60, 45) - (-40, -5) = (100,
        // 50), and anchoredPosition is offsetMin plus the pivot's share of it, (-40, -5) + (50,
        // 25) = (10, 20).
        ExpectNear(rt.sizeDelta(), c.sizeDelta, "sizeDelta after offsets");
        ExpectNear(rt.anchoredPosition(), c.anchoredPosition, "anchoredPosition after offsets");
    }
}

TEST_F(RectTransformTest, StretchedElementFillsItsParentAndFollowsItsResize)
{
    auto& parent = Parent();
    auto& fill = Element("Fill", &parent.gameObject());
    fill.setAnchorMin({0, 0});
    fill.setAnchorMax({1, 1});
    fill.setOffsetMin({0, 0});
    fill.setOffsetMax({0, 0});
    auto& corner = Element("Corner", &fill.gameObject());
    corner.setAnchorMin({1, 1});
    corner.setAnchorMax({1, 1});
    corner.setAnchoredPosition({-10, -10});
    EXPECT_EQ(fill.rect().size(), (Vector2{400, 200}));
    // The fill's pivot is at its centre, so its top-right corner is at (200, 100), and the
    // anchored (-10, -10) gives (190, 90).
    ExpectNear({corner.localPosition.x, corner.localPosition.y}, {190, 90}, "before");

    // Only the parent is written to, and no frame or canvas update runs: the new size must reach
    // the grandchild by itself. Its anchor moves to (300, 150), hence (290, 140) below.
    parent.setSizeDelta({600, 300});
    EXPECT_EQ(fill.rect().size(), (Vector2{600, 300}));
    ExpectNear(fill.anchoredPosition(), {0, 0}, "fill keeps its anchored position");
    ExpectNear(corner.anchoredPosition(), {-10, -10}, "the grandchild keeps its anchored position");
    ExpectNear({corner.localPosition.x, corner.localPosition.y}, {290, 140}, "after");
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition)
{
    auto& parent = Parent();
    auto& rt = Element("Child", &parent.gameObject());
    // Written straight to the local position, so anchoredPosition has to be derived from it: (250,
    // 120) less the anchor point (200, 100) is (50, 20).
    rt.localPosition = {250, 120, 0};
    ExpectNear(rt.anchoredPosition(), {50, 20}, "from the parent's centre");
    EXPECT_EQ(RectTransform::Find(SceneObject::Create("Plain")), nullptr);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPlacementUnlessAskedNot)
{
    auto& scaled = Element("Scaled");
    scaled.localScale = {2, 2, 2};
    scaled.localPosition = {100, 0, 0};
    auto& loose = Element("Loose");
    loose.localPosition = {300, 50, 0};

    loose.SetParent(&scaled, true);
    // The new parent sits at x = 100 with scale 2, so the local values must undo both: (300 - 100)
    // / 2 = 100, 50 / 2 = 25, and a scale of 0.5.
    EXPECT_EQ(loose.position(), (Vector3{300, 50, 0}));
    EXPECT_EQ(loose.localScale, (Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(loose.localPosition, (Vector3{100, 25, 0}));

    // Without keeping the world placement, the local position stays as it is, so the element now
    // stands at (100, 25) in the world and no longer at (300, 50).
    loose.SetParent(nullptr, false);
    EXPECT_EQ(loose.localPosition, (Vector3{100, 25, 0}));
    EXPECT_EQ(loose.gameObject().parent(), nullptr);
}

// The match blends the logarithms of the width and height ratios. For 2160 x 1920 at 0.5 the
// ratios are 2 and 1, their base-2 logarithms 1 and 0, and the factor 2^0.5 = 1.4142; a plain
// average would give 1.5.
TEST_F(RectTransformTest, ScalerMatchesWidthOrHeightInLogSpace)
{
    struct Case {
        int width, height;
        float match;
        float factor;
    };
    const Case cases[] = {
        {1080, 1920, 0, 1},        {1440, 2560, 0, 1.3333f}, {1080, 2400, 0, 1},
        {1536, 2048, 1, 1.0667f},  {2160, 1920, 0.5f, 1.4142f},
    };
    auto& canvasObject = SceneObject::Create("Canvas");
    auto& canvas = canvasObject.AddComponent<Canvas>();
    auto& scaler = canvasObject.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        scaler.matchWidthOrHeight = c.match;
        // Applies the new screen size and match at once, without running a frame; the scale factor
        // is read straight afterwards.
        Engine::UI::Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas.scaleFactor(), c.factor, 1e-3) << c.width << "x" << c.height;
        float f = canvas.scaleFactor();
        // The canvas measures the screen in its own units, so its rect times its scale covers the
        // screen: 2160 / 1.4142 is about 1527 units wide.
        ExpectNear(canvas.rectTransform().rect().size(), {c.width / f, c.height / f}, "canvas size");
        EXPECT_EQ(canvas.rectTransform().localScale.x, f);
    }
}

TEST_F(RectTransformTest, LayoutPassesRunInputsChildrenFirstAndPlacingParentsFirst)
{
    // Static because the member functions of a local struct cannot use the test's automatic
    // variables. It therefore outlives the test and is cleared first, in case the test is
    // repeated.
    static std::vector<std::string> calls;
    calls.clear();
    struct Recorder : LayoutGroup {
        void CalculateLayoutInputHorizontal() override
        {
            // The base call must come first: it gathers the children that the recorded count
            // reports.
            LayoutGroup::CalculateLayoutInputHorizontal();
            calls.push_back("inH " + gameObject().name() + " " + std::to_string(rectChildren().size()));
        }
        void CalculateLayoutInputVertical() override { calls.push_back("inV " + gameObject().name()); }
        void SetLayoutHorizontal() override { calls.push_back("setH " + gameObject().name()); }
        void SetLayoutVertical() override { calls.push_back("setV " + gameObject().name()); }
    };
    auto& canvasObject = SceneObject::Create("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& outer = SceneObject::Create("Outer", &canvasObject);
    outer.AddComponent<Recorder>();
    auto& inner = SceneObject::Create("Inner", &outer);
    inner.AddComponent<Recorder>();
    Element("Leaf", &inner);
    Element("Hidden", &inner).gameObject().SetActive(false);
    SceneObject::Create("Plain", &inner);
    Frames(1); // the canvas lays out in its LateUpdate
    // Inner counts 1 because Hidden is inactive and Plain has no rect transform. Inputs run from
    // the children up, so that a parent can use their sizes, and placing runs from the parents
    // down. The horizontal axis is finished before the vertical one begins, so heights may depend
    // on final widths.
    EXPECT_EQ(calls, (std::vector<std::string>{"inH Inner 1", "inH Outer 1", "setH Outer", "setH Inner",
                                               "inV Inner", "inV Outer", "setV Outer", "setV Inner"}));
}

TEST_F(RectTransformTest, AspectRatioFitterSizesOneSideFromTheOther)
{
    auto& parent = Parent();
    auto& rt = Element("Fitted", &parent.gameObject());
    rt.setSizeDelta({300, 100});
    auto& fitter = rt.gameObject().AddComponent<AspectRatioFitter>();
    fitter.setAspectRatio(2);
    fitter.setAspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    // Setting the mode applies it at once: 300 / 2 = 150. The next mode starts from that height,
    // and 150 x 2 = 300 leaves the size as it was.
    EXPECT_EQ(rt.rect().size(), (Vector2{300, 150}));
    fitter.setAspectMode(AspectRatioFitter::AspectMode::HeightControlsWidth);
    EXPECT_EQ(rt.rect().size(), (Vector2{300, 150}));
    // A new ratio is applied under the current mode too: the height of 150 is kept and the width
    // becomes 150 x 1.
    fitter.setAspectRatio(1);
    EXPECT_EQ(rt.rect().size(), (Vector2{150, 150}));
    fitter.setAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    // The largest rect of ratio 1 inside the 400 x 200 parent is limited by the height, so 200 x
    // 200.
    EXPECT_EQ(rt.rect().size(), (Vector2{200, 200}));
}

TEST_F(RectTransformTest, TemplatesBuildUIElementsWithTheirFields)
{
    auto tmpl = Engine::ObjectTemplate::Parse("UI/Test", R"({
        "name": "Panel",
        "components": [{"type": "RectTransform", "fields": {"sizeDelta": {"x": 300, "y": 200}}}],
        "children": [
            {"name": "Label", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1},
                                                      "offsetMin": {"x": 10, "y": 10}, "offsetMax": {"x": -10, "y": -10}}},
                {"type": "Text", "fields": {"text": "hi", "fontSize": 20, "alignment": "MiddleRight",
                                            "font": "DejaVu Sans Mono", "color": {"r": 1, "g": 0, "b": 0, "a": 0.5}}}]},
            {"name": "Logo", "components": [
                {"type": "Image", "fields": {"sprite": {"name": "logo", "width": 64, "height": 32}}}]}
        ]})").value();
    auto& panel = Engine::Instantiate(*tmpl);
    auto label = panel.FindChild("Label");
    auto text = label->GetComponent<Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "hi");
    EXPECT_EQ(text->fontSize(), 20);
    EXPECT_EQ(text->alignment(), Engine::UI::TextAnchor::MiddleRight);
    EXPECT_EQ(text->font()->name(), "DejaVu Sans Mono");
    EXPECT_EQ(text->color().a, 0.5f);
    // The anchors stretch the label over the 300 x 200 panel and the offsets take 10 off each
    // side, which leaves 280 x 180.
    EXPECT_EQ(text->rectTransform().rect().size(), (Vector2{280, 180}));
    auto logo = panel.FindChild("Logo")->GetComponent<Image>();
    ASSERT_TRUE(logo);
    // The logo's template gives no size, so 64 x 32 can come only from its sprite.
    logo->SetNativeSize();
    EXPECT_EQ(logo->rectTransform().rect().size(), (Vector2{64, 32}));
    EXPECT_TRUE(RectTransform::Find(*panel.FindChild("Logo"))) << "a graphic's object gets a rect transform";

    const char* bad[] = {
        R"({"components": [{"type": "Text", "fields": {"alignment": "Sideways"}}]})",
        R"({"components": [{"type": "Text", "fields": {"font": "No Such Family"}}]})",
        R"({"components": [{"type": "Image", "fields": {"sprite": 5}}]})",
        R"({"components": [{"type": "Transform", "fields": {"localScale": {"x": 2}}}, {"type": "RectTransform"}]})",
    };
    Engine::LogCapture log;
    for (const char* text : bad) {
        // Parsing stays outside the expectation because these templates are well-formed JSON: the
        // bad field or component must be reported when the object is built.
        auto t = Engine::ObjectTemplate::Parse("UI/Bad", text).value();
        EXPECT_THROW(Engine::Instantiate(*t), Engine::ResourceError) << text;
    }
}

TEST_F(RectTransformTest, SiblingsMoveToEitherEndOfTheirParentsChildren)
{
    auto& parent = SceneObject::Create("Parent");
    std::vector<SceneObject*> kids;
    for (const char* name : {"a", "b", "c", "d"})
        kids.push_back(&SceneObject::Create(name, &parent));
    auto order = [&] {
        std::string names;
        for (auto child : parent.children())
            names += child->name();
        return names;
    };
    // The sibling index counts the children still present: with b gone, c moves from 2 to 1.
    kids[1]->SetParent(nullptr); // leaves a hole
    EXPECT_EQ(kids[2]->transform().GetSiblingIndex(), 1);
    kids[0]->transform().SetAsLastSibling();
    EXPECT_EQ(order(), "cda");
    kids[0]->transform().SetAsFirstSibling();
    EXPECT_EQ(order(), "acd");
    EXPECT_EQ(kids[3]->transform().GetSiblingIndex(), 2);
    for (auto child : parent.children()) {
        if (child->name() == "c") {
            // The order may not change while the children are being walked. The move must throw
            // and leave the list untouched, which the last check confirms.
            EXPECT_THROW(child->transform().SetAsFirstSibling(), std::logic_error);
        }
    }
    EXPECT_EQ(order(), "acd");
}
