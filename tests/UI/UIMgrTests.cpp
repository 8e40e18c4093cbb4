// The UI manager and the screen adaptation: aspect rules, cut-out heights and node padding in
// portrait and landscape, the UI root's nodes, screens loaded into nodes, the open and close
// animations, and per-element corrections.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Engine/Math/Ease.h"
#include "Engine/UI/AspectRatioFitter.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "UIContent.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIAdaptive.h"

using namespace UITests;
using Engine::Vector2;
using Engine::Vector3;
using Zarn::EAdaptiveType;
using Zarn::EUIAnim;
using Zarn::UIMgr;

namespace {

// UIMain, the nested UIInner and UITop are nodes that take padding. UIHidden is inactive and Decor
// lacks the name prefix, so both must stay untouched; UIPlain has the prefix but no RectTransform.
const char* RootTemplate = R"({"name": "UIRoot", "components": [{"type": "RectTransform"}], "children": [
    {"name": "UIMain", "components": [{"type": "RectTransform"}],
     "children": [{"name": "UIInner", "components": [{"type": "RectTransform"}]}]},
    {"name": "UITop", "components": [{"type": "RectTransform"}]},
    {"name": "UIHidden", "active": false, "components": [{"type": "RectTransform"}]},
    {"name": "Decor", "components": [{"type": "RectTransform"}]},
    {"name": "UIPlain"}]})";

const char* ScreenTemplate = R"({"name": "Screen", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": {"x": 300, "y": 300}}}, {"type": "Image"}],
    "children": [{"name": "Label", "components": [{"type": "Text", "fields": {"color": {"r": 1, "g": 1, "b": 1, "a": 0.8}}}]},
                 {"name": "Off", "active": false, "components": [{"type": "Image"}]}]})";

class UIMgrTest : public ContentTest {
protected:
    // Replaces only the cut-outs and keeps the rest of the device profile. No value means that the
    // device gives no list. A canvas that is already awake keeps its heights until Adaptive() runs
    // again.
    void SetCutouts(std::optional<std::vector<Engine::Rect>> cutouts)
    {
        auto profile = Engine::Device::Profile();
        profile.cutouts = std::move(cutouts);
        Engine::Device::SetProfile(profile);
    }

    // Settings are static and outlive a canvas, so loops call ResetForTests() first to get back to
    // portrait.
    static void Landscape() { Zarn::Settings::ScreenMin = {1920, 1080}; }

    // Content with the root (and a screen), the canvas, the manager bound, the root loaded.
    void LoadRoot(int h = 0, int b = 0, const char* root = RootTemplate)
    {
        // The order matters: Content() creates the manager, the canvas must exist before the
        // manager is initialized, and the root is loaded last. Screen size, cut-outs and
        // orientation have to be set before this call.
        Content({{"UI/UIRoot", root}, {"UI/Screen", ScreenTemplate}, {"UI/Plain", R"({"name": "Plain"})"}});
        adaptive = &Canvas(h, b);
        ui->Initialize();
        Engine::LogCapture log;
        auto done = std::make_shared<bool>(false);
        ASSERT_TRUE(RunTask(Loaded(done), done, log)) << (log.Entries().empty() ? "" : log.Entries().back().text);
    }

    static Zarn::Tasks::CTask<> Loaded(std::shared_ptr<bool> done)
    {
        // The flag is set only after the wait, so an exception from the load leaves it false and
        // RunTask returns false.
        co_await UIMgr::I->InitializeUIRoot();
        *done = true;
    }

    // The parameters are taken by value because they live on in the coroutine's frame; a reference
    // to a caller's temporary could dangle after the first suspension.
    static Zarn::Tasks::CTask<> Screen(std::string node, std::shared_ptr<Engine::Ref<SceneObject>> out,
                                       std::shared_ptr<bool> done)
    {
        *out = co_await UIMgr::I->LoadUI("Screen", node);
        *done = true;
    }

    // The path is relative to the loaded root and must name an existing object with a
    // RectTransform, since neither lookup is checked before it is dereferenced.
    RectTransform& Node(const char* path) { return *RectTransform::Find(*ui->UIRoot->gameObject().FindChild(path)); }

    CanvasAdaptive* adaptive = nullptr;
};

} // namespace

TEST_F(UIMgrTest, TheCanvasMatchesWidthOnNarrowScreensAndHeightOnWideOnes)
{
    struct Case {
        int width, height;
        float match, hightScale;
        Engine::UI::AspectRatioFitter::AspectMode mode;
    };
    using Mode = Engine::UI::AspectRatioFitter::AspectMode;
    // The design is 1080 x 1920, an aspect of 0.5625. 1080 x 2400 is narrower at 0.45, so width is
    // matched and the height scale is 2400 / 1920 = 1.25. 1536 x 2048 is wider at 0.75, so height
    // is matched and the scale stays 1.
    const Case cases[] = {
        {1080, 2400, 0, 1.25f, Mode::WidthControlsHeight},
        {1536, 2048, 1, 1, Mode::HeightControlsWidth},
        {1080, 1920, 0, 1, Mode::WidthControlsHeight}, // as wide as the design: width, scale 1
    };
    for (const auto& c : cases) {
        SetScreen(c.width, c.height);
        auto& canvas = Canvas();
        auto scaler = canvas.GetComponent<Engine::UI::CanvasScaler>();
        auto fitter = canvas.GetComponent<Engine::UI::AspectRatioFitter>();
        ASSERT_TRUE(fitter) << "added when missing";
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
        EXPECT_NEAR(canvas.HightScale, c.hightScale, 1e-5);
        EXPECT_EQ(fitter->aspectMode(), c.mode);
        EXPECT_NEAR(fitter->aspectRatio(), static_cast<float>(c.width) / c.height, 1e-6);
        // Removed at once, so the next case doesn't run with two canvases of the same name.
        SceneObject::DestroyImmediate(&canvas.gameObject());
    }
}

TEST_F(UIMgrTest, CutoutHeightsAreTruncatedCappedAndOnlyEverGrowInPortrait)
{
    struct Case {
        bool landscape;
        int width, height;
        std::vector<Engine::Rect> cutouts;
        int top, bottom;
    };
    // Rectangles are x, y, width, height with y counted from the bottom: 2464 + 96 = 2560 touches
    // the top edge. Portrait rows take the tallest cut-out, so 60 and 80 give 80. Landscape rows
    // take the width, 160 or 90, and ignore the height of 200; only the top value is capped at
    // 100.
    const Case cases[] = {
        {false, 1440, 2560, {{600, 2464, 240, 96}}, 72, 0},        // 96 * 1080 / 1440
        {false, 1440, 2560, {{600, 2464, 240, 97}}, 72, 0},        // 72.75 truncated
        {false, 1080, 1920, {{0, 1760, 200, 160}}, 100, 0},        // capped at 100
        {false, 1080, 1920, {{0, 1820, 200, 100}}, 100, 0},        // 100 itself stays
        {false, 1080, 1920, {{0, 0, 1080, 50}}, 50, 0},            // a cut-out at the bottom counts at the top
        {false, 1080, 1920, {{0, 1860, 100, 60}, {0, 0, 100, 80}}, 80, 0},
        {true, 2400, 1080, {{0, 400, 160, 200}}, 100, 160},        // landscape: both, the top capped
        {true, 2400, 1080, {{0, 400, 90, 200}}, 90, 90},
    };
    for (const auto& c : cases) {
        // Without the reset, the landscape setting of one row would carry over into the next.
        Zarn::Settings::ResetForTests();
        if (c.landscape)
            Landscape();
        SetScreen(c.width, c.height);
        SetCutouts(c.cutouts);
        auto& canvas = Canvas();
        EXPECT_EQ(canvas.CutoutsHeight, c.top) << c.width << "x" << c.height << " " << c.cutouts[0].height;
        EXPECT_EQ(canvas.CutoutsBottonHeight, c.bottom);
        SceneObject::DestroyImmediate(&canvas.gameObject());
    }

    // Portrait: a smaller cut-out measured later keeps the larger height; no list changes nothing.
    Zarn::Settings::ResetForTests();
    SetScreen(1080, 1920);
    SetCutouts(std::vector<Engine::Rect>{{0, 1860, 100, 60}});
    // Waking measures 60 for the top. The 7 is an authored bottom height, there to show that
    // portrait never writes it.
    auto& canvas = Canvas(0, 7);
    SetCutouts(std::vector<Engine::Rect>{{0, 1880, 100, 40}});
    canvas.Adaptive();
    EXPECT_EQ(canvas.CutoutsHeight, 60);
    EXPECT_EQ(canvas.CutoutsBottonHeight, 7) << "portrait keeps the authored bottom";
    SetCutouts(std::nullopt);
    // Set by hand, below the 60 measured before, so that anything written by a run without a list
    // would show.
    canvas.CutoutsHeight = 5;
    canvas.Adaptive();
    EXPECT_EQ(canvas.CutoutsHeight, 5);
}

TEST_F(UIMgrTest, TheRootFillsTheCanvasAndItsActiveUINodesArePadded)
{
    SetCutouts(std::vector<Engine::Rect>{{0, 1860, 100, 60}});
    LoadRoot(0, 30);
    auto& root = *ui->UIRoot;
    EXPECT_EQ(root.gameObject().parent(), &ui->canvas->gameObject());
    EXPECT_EQ(root.anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(root.anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(root.offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(root.offsetMax(), (Vector2{0, 0}));
    EXPECT_EQ(root.localScale, Vector3::one());
    EXPECT_EQ(root.rect().size(), ui->canvas->rectTransform().rect().size());
    EXPECT_EQ(ui->UICamera, ui->canvas->worldCamera);
    EXPECT_TRUE(ui->canvas->gameObject().keepAcrossScenes());

    // UIInner sits inside UIMain and still gets the same offsets: each node is padded relative to
    // its own parent, whatever its depth. The 60 comes from the cut-out and the 30 from the
    // authored bottom height.
    for (const char* node : {"UIMain", "UIMain/UIInner", "UITop"}) {
        EXPECT_EQ(Node(node).offsetMax(), (Vector2{0, -60})) << node;
        EXPECT_EQ(Node(node).offsetMin(), (Vector2{0, 30})) << node;
    }
    // (50, 50) is the upper corner of an untouched 100 x 100 element around a centred anchor.
    for (const char* other : {"UIHidden", "Decor"})
        EXPECT_EQ(Node(other).offsetMax(), (Vector2{50, 50})) << other << " is no node";

    // A later measurement pads again, overwriting rather than adding.
    SetCutouts(std::vector<Engine::Rect>{{0, 1840, 100, 80}});
    // 80 is more than the 60 held so far, so the height grows. Padding that added up would give
    // -140 here.
    adaptive->Adaptive();
    EXPECT_EQ(Node("UITop").offsetMax(), (Vector2{0, -80}));
    EXPECT_EQ(Node("UITop").offsetMin(), (Vector2{0, 30}));

    // A background reaches over the cut-outs again.
    auto& bg = Element("Background", &Node("UITop").gameObject());
    // The offsets are the node's padding with the sign turned: +80 cancels -80 at the top, and -30
    // cancels +30 at the bottom.
    ui->SetUIBgPadding(&bg);
    EXPECT_EQ(bg.offsetMax(), (Vector2{0, 80}));
    EXPECT_EQ(bg.offsetMin(), (Vector2{0, -30}));
    // Null is accepted and does nothing that the test would notice.
    ui->SetUIBgPadding(nullptr);
}

TEST_F(UIMgrTest, LandscapeNodesAreInsetFromTheSides)
{
    // The orientation comes first because the canvas measures the cut-outs as it wakes. The
    // cut-out's width of 90 becomes the inset on both sides, though it lies at one side only, and
    // the vertical offsets stay 0.
    Landscape();
    SetScreen(2400, 1080);
    SetCutouts(std::vector<Engine::Rect>{{0, 400, 90, 200}});
    LoadRoot();
    EXPECT_EQ(Node("UITop").offsetMax(), (Vector2{-90, 0}));
    EXPECT_EQ(Node("UITop").offsetMin(), (Vector2{90, 0}));
}

TEST_F(UIMgrTest, ScreensLoadIntoTheirNodeAndAMissingNodeIsLoggedOnce)
{
    SetCutouts(std::vector<Engine::Rect>{{0, 1860, 100, 60}});
    LoadRoot();
    Engine::LogCapture log;
    auto screen = std::make_shared<Engine::Ref<SceneObject>>();
    auto done = std::make_shared<bool>(false);
    ASSERT_TRUE(RunTask(Screen("UIMain", screen, done), done, log));
    ASSERT_TRUE(*screen);
    // The template's 300 x 300 size must be gone: anchors from 0 to 1 with zero offsets make the
    // screen fill its node.
    auto& rt = *RectTransform::Find(**screen);
    EXPECT_EQ((*screen)->parent(), &Node("UIMain").gameObject());
    EXPECT_EQ(rt.anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt.anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(rt.offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt.offsetMax(), (Vector2{0, 0}));
    EXPECT_EQ(rt.localScale, Vector3::one()) << "the canvas of a 1080-wide screen has scale 1";

    // A path below the root that is not in the table is found, and kept.
    *done = false;
    // The flag is cleared before each load; left at true, it would end the wait before this screen
    // had arrived.
    ASSERT_TRUE(RunTask(Screen("Decor", screen, done), done, log));
    EXPECT_EQ((*screen)->parent(), &Node("Decor").gameObject());

    // The first round logs the missing node and falls back to the root. The second finds the root
    // stored under that name, so it lands in the same place without a new error.
    for (int i = 0; i < 2; ++i) {
        *done = false;
        ASSERT_TRUE(RunTask(Screen("Nope", screen, done), done, log));
        EXPECT_EQ((*screen)->parent(), &ui->UIRoot->gameObject());
    }
    // The log covers all loads above, so the exact list also shows that finding Decor by its path
    // logged no error.
    EXPECT_EQ(log.Texts(Engine::LogType::Error), (std::vector<std::string>{"未找到UI节点:Nope"}));

    // The root now sits in the table under that name, and padding insets it too.
    ui->SetNodePadding();
    // Loading into Decor and into the missing name put both Decor and the root in the node table,
    // and padding goes through that table. That is why two elements without padding before now
    // have it.
    EXPECT_EQ(ui->UIRoot->offsetMax(), (Vector2{0, -60}));
    EXPECT_EQ(Node("Decor").offsetMax(), (Vector2{0, -60}));
}

TEST_F(UIMgrTest, BadRootsAndScreensFailTheirTasksWithAClearError)
{
    struct Case {
        const char* root;
        const char* error;
    };
    // The first root repeats a name at two depths, which is refused because nodes are looked up by
    // name alone. The second has no RectTransform.
    const Case cases[] = {
        {R"({"name": "UIRoot", "components": [{"type": "RectTransform"}], "children": [
            {"name": "UIMain", "components": [{"type": "RectTransform"}]},
            {"name": "Box", "components": [{"type": "RectTransform"}],
             "children": [{"name": "UIMain", "components": [{"type": "RectTransform"}]}]}]})",
         "two UI nodes are named \"UIMain\""},
        {R"({"name": "UIRoot"})", "not a UI element"},
    };
    for (const auto& c : cases) {
        // The steps of LoadRoot() are written out here because that helper asserts that the load
        // succeeds.
        Content({{"UI/UIRoot", c.root}});
        Canvas();
        ui->Initialize();
        Engine::LogCapture log;
        auto done = std::make_shared<bool>(false);
        EXPECT_FALSE(RunTask(Loaded(done), done, log));
        EXPECT_TRUE(log.Contains(c.error)) << c.root;
        // A full teardown and setup gives each case its own directory and package, and leaves a
        // fresh start for the LoadRoot() after the loop.
        TearDown();
        SetUp();
    }

    LoadRoot();
    Engine::LogCapture log;
    // "Missing" has no template at all; "Plain" has one, but without a RectTransform, so it fails
    // only once it has been loaded.
    for (const char* path : {"Missing", "Plain"}) {
        auto screen = std::make_shared<Engine::Ref<SceneObject>>();
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing, so its closure may go away while the coroutine is
        // suspended; what the coroutine needs is copied into its frame as parameters.
        Zarn::Tasks::CTaskExtension::Run([](std::string path, std::shared_ptr<bool> done) -> Zarn::Tasks::CTask<> {
            co_await UIMgr::I->LoadUI(path, "UIMain");
            *done = true;
        }(path, done));
        EXPECT_TRUE(TestSupport::RunFramesUntil(2000, [&] { return log.Count(Engine::LogType::Exception) > 0; }));
        EXPECT_FALSE(*done);
        // Otherwise the first path's exception would end the wait for the second one at once.
        log.Clear();
    }
    // The refused object may need a frame to disappear, so the lookup comes after one.
    Frames(1);
    EXPECT_FALSE(SceneObject::Find("Plain")) << "a refused screen goes away";
}

TEST_F(UIMgrTest, OpenAndCloseAnimationsHaveTheirValuesAtTheirTimesAndFixedWaits)
{
    LoadRoot();
    Engine::LogCapture log;
    auto screen = std::make_shared<Engine::Ref<SceneObject>>();
    auto done = std::make_shared<bool>(false);
    ASSERT_TRUE(RunTask(Screen("UIMain", screen, done), done, log));
    auto& target = **screen;
    auto label = target.FindChild("Label")->GetComponent<Engine::UI::Text>();
    auto off = target.FindChild("Off")->GetComponent<Engine::UI::Image>();

    struct Case {
        EUIAnim anim;
        // at 0.25 s and at 0.5 s: the label's alpha, the target's scale
        float alphaHalf, alphaEnd, scaleHalf, scaleEnd;
        int framesToEnd; // the task's end, in frames of 0.125 s
    };
    // At 0.25 s a fade is halfway through its 0.5 s, where the default ease gives 0.75: alpha 0.8
    // * 0.75 = 0.6 fading in and 0.8 * 0.25 = 0.2 fading out. Scale-out lasts 0.3 s, so it is 0.25
    // / 0.3 of the way along, yet its task still ends at 0.5 s. The value 9 names no animation and
    // acts like None.
    const Case cases[] = {
        {EUIAnim::FadeIn, 0.8f * 0.75f, 0.8f, 1, 1, 4},
        {EUIAnim::FadeOut, 0.8f * 0.25f, 0, 1, 1, 4},
        {EUIAnim::ScaleIn, 0.8f, 0.8f, Engine::Evaluate(Engine::Ease::OutBack, 0.5f), 1, 4},
        {EUIAnim::ScaleOut, 0.8f, 0.8f, 1 - Engine::Evaluate(Engine::Ease::InBack, 0.25f / 0.3f), 0, 4},
        {EUIAnim::None, 0.8f, 0.8f, 1, 1, 0},
        {static_cast<EUIAnim>(9), 0.8f, 0.8f, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anim));
        // The same screen serves all cases, and a fade-out or scale-out leaves it at 0, so the
        // starting values are put back each time.
        label->setColor({1, 1, 1, 0.8f});
        off->setColor({1, 1, 1, 0.3f});
        target.transform().localScale = Vector3::one();
        auto ended = std::make_shared<bool>(false);
        Zarn::Tasks::CTaskExtension::Run([](Engine::Ref<SceneObject> t, EUIAnim a, std::shared_ptr<bool> e) -> Zarn::Tasks::CTask<> {
            co_await UIMgr::I->UIAnim(t, a);
            *e = true;
        }(*screen, c.anim, ended));
        // The task runs inside the Run call up to its first suspension. One with no animation
        // never suspends, so it has ended before any frame is stepped.
        if (c.framesToEnd == 0) {
            EXPECT_TRUE(*ended) << "completes at once";
            continue;
        }
        if (c.anim == EUIAnim::FadeIn) {
            EXPECT_EQ(label->color().a, 0) << "a fade-in starts from 0";
        }
        Frames(2);
        EXPECT_NEAR(label->color().a, c.alphaHalf, 1e-5);
        EXPECT_NEAR(target.transform().localScale.x, c.scaleHalf, 1e-5);
        // Two frames have run, so this goes to frame 3, the last one before the end: 2 + (4 - 3) =
        // 3. The task must still be waiting there and end on frame 4, even for scale-out, whose
        // tween is already over.
        Frames(c.framesToEnd - 3);
        EXPECT_FALSE(*ended);
        Frames(1);
        EXPECT_TRUE(*ended);
        EXPECT_NEAR(label->color().a, c.alphaEnd, 1e-5);
        EXPECT_NEAR(target.transform().localScale.x, c.scaleEnd, 1e-5);
        EXPECT_EQ(off->color().a, 0.3f) << "inactive graphics are left alone";
    }
}

TEST_F(UIMgrTest, ElementsCorrectThemselvesFromTheirAuthoredValues)
{
    // Top and Left move the whole element by H: y is 5 + 40 = 45, x is 5 - 40 = -35. Center moves
    // it by half the difference, (40 - 10) / 2 = 15, upwards in portrait and to the left in
    // landscape.
    struct Case {
        EAdaptiveType type;
        bool landscape;
        // Botton and Right move only the lower or left edge by B, which resizes the element and
        // shifts its centre: edges at -55 and 55 give y = 0, and edges at -35 and 55 give x = 10.
        // FullBackground drops the authored offsets: -10 and 40 put the centre at 15.
        Vector2 position, offsetMin, offsetMax; // after the correction, with H = 40 and B = 10
    };
    // Authored: anchors 0.5, size 100 x 100, anchored position (5, 5): offsets (-45, -45), (55, 55).
    const Case cases[] = {
        {EAdaptiveType::None, false, {5, 5}, {-45, -45}, {55, 55}},
        {EAdaptiveType::FullBackground, false, {0, 15}, {0, -10}, {0, 40}},
        {EAdaptiveType::FullBackground, true, {15, 0}, {-10, 0}, {40, 0}},
        {EAdaptiveType::Top, false, {5, 45}, {-45, -5}, {55, 95}},
        {EAdaptiveType::Botton, false, {5, 0}, {-45, -55}, {55, 55}},
        {EAdaptiveType::Left, true, {-35, 5}, {-85, -45}, {15, 55}},
        {EAdaptiveType::Right, false, {10, 5}, {-35, -45}, {55, 55}},
        {EAdaptiveType::Center, false, {5, 20}, {-45, -30}, {55, 70}},
        {EAdaptiveType::Center, true, {-10, 5}, {-60, -45}, {40, 55}},
    };
    // The root is never loaded here. The content is needed because it creates the manager, through
    // which the elements reach the canvas and its heights.
    Content({{"UI/UIRoot", RootTemplate}});
    auto& canvas = Canvas(40, 10);
    ui->Initialize();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Only the elements see this change of orientation. The canvas woke before the loop and
        // isn't measured again, so H and B stay 40 and 10.
        Zarn::Settings::ResetForTests();
        if (c.landscape)
            Landscape();
        auto& rt = Element("Element");
        rt.setAnchoredPosition({5, 5});
        // The correction runs when the element wakes, so it is kept inactive until its type is
        // set.
        rt.gameObject().SetActive(false);
        auto& adaptive = rt.gameObject().AddComponent<Zarn::UIAdaptive>();
        adaptive.AdaptiveType = c.type;
        rt.gameObject().SetActive(true);
        EXPECT_EQ(rt.anchoredPosition(), c.position);
        EXPECT_EQ(rt.offsetMin(), c.offsetMin);
        EXPECT_EQ(rt.offsetMax(), c.offsetMax);
        adaptive.Reset();
        EXPECT_EQ(rt.anchoredPosition(), c.position) << "a second correction does not add up";
        SceneObject::DestroyImmediate(&rt.gameObject());
    }

    // Heights that change later correct from the authored values again.
    Zarn::Settings::ResetForTests();
    auto& top = Element("Top");
    top.gameObject().SetActive(false);
    top.gameObject().AddComponent<Zarn::UIAdaptive>().AdaptiveType = EAdaptiveType::Top;
    top.gameObject().SetActive(true);
    // Changing the height moves nothing by itself; the element follows on Reset(). It starts again
    // from the authored y of 0, so the result is 70 and not 40 + 70 = 110.
    canvas.CutoutsHeight = 70;
    top.gameObject().GetComponent<Zarn::UIAdaptive>()->Reset();
    EXPECT_EQ(top.anchoredPosition(), (Vector2{0, 70}));
}

TEST_F(UIMgrTest, AnElementWokenBeforeTheManagerExistsIsLeftAsAuthored)
{
    // This test calls neither Content() nor Canvas(), so the element wakes with no manager to take
    // heights from and must keep its position.
    auto& rt = Element("Early");
    rt.setAnchoredPosition({5, 5});
    rt.gameObject().SetActive(false);
    rt.gameObject().AddComponent<Zarn::UIAdaptive>().AdaptiveType = EAdaptiveType::Top;
    rt.gameObject().SetActive(true);
    EXPECT_EQ(rt.anchoredPosition(), (Vector2{5, 5}));
    // This object has no RectTransform. There is no value to compare, so the check is that waking
    // and Reset() both get through without one.
    auto& plain = SceneObject::Create("Plain");
    plain.AddComponent<Zarn::UIAdaptive>().AdaptiveType = EAdaptiveType::Top;
    plain.GetComponent<Zarn::UIAdaptive>()->Reset(); // a plain transform: nothing to correct
}
