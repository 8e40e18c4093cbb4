// The frame-rate label and the behaviour-tree data holders.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Platform/LogViewer.h"
#include "Engine/UI/Text.h"
#include "InputTestSupport.h"
#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"
#include "Zarn_MainLibrary/Library/Utils/BTNodeAsset.h"
#include "Zarn_MainLibrary/Library/Utils/ReporterFPS.h"

using namespace InputTests;
using Engine::Color;
using Engine::UI::Text;

namespace {

// A log viewer that reports the rate it is given.
class FixedRateViewer : public Engine::LogViewer {
public:
    // Read anew at each call of fps(), so a test can change it between frames.
    float rate = 60;
    float fps() const override { return rate; }
    // Does no work per frame, so the rate stays what the test has set.
    void Update() override {}
};

class FrameRateLabelTest : public InputTest {
public:
    // Call it before MakeLabel: whether the label shows at once is already settled when MakeLabel
    // returns.
    void SetPlatform(Engine::RuntimePlatform platform)
    {
        // A copy, so the screen size and preferences set by the fixture are kept and the platform
        // alone changes.
        auto profile = Engine::Device::Profile();
        profile.platform = platform;
        Engine::Device::SetProfile(profile);
    }
    // A label under a tappable parent, woken with the viewer present (unless told otherwise).
    ReporterFPS& MakeLabel(bool withViewer = true)
    {
        // The viewer has to exist before the label is added, because the label looks for one as it
        // wakes and does not see a later one.
        if (withViewer)
            viewer = &SceneObject::Create("Viewer").AddComponent<FixedRateViewer>();
        parent = &Box("Parent", {0, 0, 200, 200});
        auto& label = SceneObject::Create("Label", parent);
        // Has to be there before ReporterFPS is added, which reports an error when its object has
        // no text.
        text = &label.AddComponent<Text>();
        // A visible start value, so that an empty text afterwards proves that waking cleared it.
        text->setText("before");
        return label.AddComponent<ReporterFPS>();
    }
    // Taps the parent's listener at the given real time since start-up.
    void TapAt(double seconds)
    {
        // Advances by the difference: a tap at 1.3 after one at 1.0 moves the clock by 0.3. Times
        // therefore have to be given in ascending order.
        clock->Advance(seconds - Engine::Time::realtimeSinceStartup());
        PointerEventData data(system);
        // Calls the listener directly, without touch or frame, so that no frame time is added
        // between taps and the times are exact.
        EventListener::Get(*parent).onClick(data);
    }

    FixedRateViewer* viewer = nullptr;
    SceneObject* parent = nullptr;
    Text* text = nullptr;
};

} // namespace

TEST_F(FrameRateLabelTest, InTheEditorItShowsAtOnceColouredAndTruncatedToTenths)
{
    SetPlatform(Engine::RuntimePlatform::LinuxEditor);
    auto& label = MakeLabel();
    EXPECT_TRUE(label.isShowFPS);
    EXPECT_EQ(text->text(), "");
    viewer->rate = 59.87f;
    Frame();
    EXPECT_EQ(text->text(), "59.8") << "the first frame after wake refreshes at once";

    const Color green{0, 1, 0, 1}, yellow{1, 235.0f / 255, 4.0f / 255, 1}, red{1, 0, 0, 1};
    struct Case {
        float rate;
        const char* text;
        Color color;
    };
    // Tenths are cut off, not rounded: 59.87 gives "59.8" and 0.05 gives "0", and a whole number
    // has no decimal part. Green needs more than 25 and yellow more than 15, so exactly 25 is
    // yellow and exactly 15 is red.
    const Case cases[] = {
        {60, "60", green}, {25.1f, "25.1", green}, {25, "25", yellow}, {15.1f, "15.1", yellow},
        {15, "15", red},   {0.05f, "0", red},      {59.87f, "59.8", green},
    };
    for (const auto& c : cases) {
        viewer->rate = c.rate;
        Frame(6); // more than the half-second interval
        EXPECT_EQ(text->text(), c.text) << c.rate;
        EXPECT_EQ(text->color(), c.color) << c.rate;
    }

    // Refreshed every interval, not every frame.
    viewer->rate = 30;
    // Three frames are 0.3 s, less than the interval, so the text of the last case stays although
    // the viewer now reports 30.
    Frame(3);
    EXPECT_EQ(text->text(), "59.8");
}

TEST_F(FrameRateLabelTest, WithoutALogViewerTheLabelIsNotRefreshed)
{
    SetPlatform(Engine::RuntimePlatform::LinuxEditor);
    MakeLabel(false);
    SceneObject::Create("Late").AddComponent<FixedRateViewer>(); // after the wake: not seen
    // A full second, time enough for a refresh if the label had a viewer.
    Frame(10);
    EXPECT_EQ(text->text(), "");
}

// A series starts with its first tap and is judged by the first tap that comes more than 5 s
// later. That closing tap counts too, so ten quick taps and a late one make eleven, while eleven
// quick taps alone decide nothing.
TEST_F(FrameRateLabelTest, OnADeviceElevenTapsInOneSeriesSwitchItOn)
{
    struct Case {
        const char* what;
        std::vector<double> taps; // real time of each tap
        bool shown;
    };
    // Gives n evenly spaced times: series(10, 1, 0.3) runs from 1.0 to 3.7.
    auto series = [](int n, double first, double spacing) {
        std::vector<double> t;
        for (int i = 0; i < n; ++i)
            t.push_back(first + i * spacing);
        return t;
    };
    // Takes its list by value, so the late tap is added to a copy.
    auto with = [](std::vector<double> t, double more) {
        t.push_back(more);
        return t;
    };
    const Case cases[] = {
        {"ten taps within 5 s, the eleventh 6 s after the first", with(series(10, 1, 0.3), 7), true},
        {"eleven taps within 5 s and nothing after", series(11, 1, 0.3), false},
        {"eleven within 5 s, then one more after 5 s", with(series(11, 1, 0.3), 6.5), true},
        {"nine within 5 s, a tenth 6 s after the first, then a new series of nine", [&] {
             // The tap at 7 closes the first series with ten, one short. The nine from 7.5 start
             // from zero, so the two series do not add up.
             auto t = with(series(9, 1, 0.3), 7);
             for (double x : series(9, 7.5, 0.1))
                 t.push_back(x);
             return t;
         }(), false},
        {"a series restarts after it closes: eleven more taps, the last after 5 s", [&] {
             // The tap at 7 closes a series of four. The next starts at 8, and 13.5 is 5.5 s
             // later, which closes it with eleven.
             auto t = with(series(3, 1, 0.3), 7);
             for (double x : with(series(10, 8, 0.1), 13.5))
                 t.push_back(x);
             return t;
         }(), true},
    };
    for (const auto& c : cases) {
        // Tap times count from start-up, so each case needs a clock at zero and an empty scene.
        // The fixture is restarted by hand here, and the platform is set again before the label
        // wakes.
        TearDown();
        SetUp();
        SetPlatform(Engine::RuntimePlatform::Android);
        auto& label = MakeLabel();
        EXPECT_FALSE(label.isShowFPS);
        for (double t : c.taps)
            TapAt(t);
        EXPECT_EQ(label.isShowFPS, c.shown) << c.what;
        // Switching on does not write the text by itself here; the frame does, with the viewer's
        // default rate of 60.
        Frame();
        EXPECT_EQ(text->text(), c.shown ? "60" : "") << c.what;
    }
}

TEST_F(FrameRateLabelTest, TapsReachTheGestureThroughTheParentsListener)
{
    SetPlatform(Engine::RuntimePlatform::Android);
    auto& label = MakeLabel();
    EventListener::Get(*parent).IsPierceClickEvent = false;
    // Each Tap takes two frames, so these eleven last about 2.2 s and stay within one series. The
    // 5 s added below make the twelfth the tap that closes it.
    for (int i = 0; i < 11; ++i)
        Tap({100, 100});
    clock->Advance(5);
    Tap({100, 100});
    EXPECT_TRUE(label.isShowFPS);

    // A label without a parent has no gesture, and a label object needs its text.
    auto& orphan = SceneObject::Create("Orphan");
    // Has its text, so the parent is the one thing it lacks.
    orphan.AddComponent<Text>();
    EXPECT_FALSE(orphan.AddComponent<ReporterFPS>().isShowFPS);
    Engine::LogCapture capture;
    // AddComponent still returns; the lack of a text shows up in the log.
    SceneObject::Create("Bare").AddComponent<ReporterFPS>();
    EXPECT_TRUE(capture.Contains("needs a text label"));
}

TEST(BehaviourTreeData, NewNodeIsAnEmptySequenceRootAndTheAssetReadsItsTree)
{
    BTNodeValue node;
    EXPECT_TRUE(node.isRootNode);
    EXPECT_EQ(node.NodeType, BehaviorTree::BTNodeType::Sequence);
    EXPECT_TRUE(node.childNodeList.empty());
    EXPECT_EQ(node.scriptName, "");
    EXPECT_FALSE(node.sacriptArgs.has_value());
    EXPECT_EQ(node.position, Engine::Rect(400, 5, 100, 100));
    EXPECT_FALSE(node.isRelease);
    EXPECT_EQ(node.State, 0);

    // These numbers are what the JSON stores, as in the "NodeType": 10 of the child below, so the
    // values must not shift when kinds are added.
    const struct {
        BehaviorTree::BTNodeType type;
        int value;
    } kinds[] = {{BehaviorTree::BTNodeType::Moniter, 5}, {BehaviorTree::BTNodeType::Action, 10},
                 {BehaviorTree::BTNodeType::Filter, 13}};
    for (const auto& k : kinds)
        EXPECT_EQ(static_cast<int>(k.type), k.value);

    // The root leaves out isRootNode and the child leaves out position, so reading has to cope
    // with partial objects.
    auto asset = Engine::Json::ToObject<BTNodeAsset>(R"({"nodeValue": {"NodeType": 1, "childNodeList": [
        {"isRootNode": false, "NodeType": 10, "scriptName": "Attack", "sacriptArgs": [0.5, 2]}]}})");
    EXPECT_EQ(asset.nodeValue.NodeType, BehaviorTree::BTNodeType::Selector);
    ASSERT_EQ(asset.nodeValue.childNodeList.size(), 1u);
    const auto& child = asset.nodeValue.childNodeList[0];
    EXPECT_EQ(child.scriptName, "Attack");
    // The arguments are optional, so this also fails when none were read.
    EXPECT_EQ(child.sacriptArgs, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(child.position, Engine::Rect(400, 5, 100, 100)) << "a missing field keeps its default";
    // Writes the tree and reads it back, to show that the optional arguments of a nested node
    // survive both ways.
    auto again = Engine::Json::ToObject<BTNodeAsset>(Engine::Json::ToJson(asset));
    EXPECT_EQ(again.nodeValue.childNodeList[0].sacriptArgs, child.sacriptArgs);
}
