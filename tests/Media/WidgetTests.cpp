// The scene and media widgets: the video player's address and showing, the path walker's turns
// and rests, the globe's markers, and the look-at component.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Platform/Application.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/VideoPlayer.h"
#include "Engine/Tween/Tween.h"
#include "Engine/Tween/TweenPath.h"
#include "Engine/UI/Image.h"
#include "MediaFixture.h"
#include "Zarn_MainLibrary/Library/UIExtend/ContryClick.h"
#include "Zarn_MainLibrary/Library/UIExtend/LookAtCamera.h"
#include "Zarn_MainLibrary/Library/UIExtend/TweenPathExtend.h"
#include "Zarn_MainLibrary/Library/UIExtend/UIVideoPlayer.h"

using namespace MediaTests;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

class WidgetTest : public MediaTest {
protected:
    // An object that wakes when Wake is called, so that fields can be set first (as authored).
    static SceneObject& Asleep(const char* name)
    {
        auto& o = SceneObject::Create(name);
        o.SetActive(false);
        return o;
    }
};

bool SameRotation(Quaternion a, Quaternion b)
{
    return std::fabs(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) - 1) < 1e-5;
}

} // namespace

TEST_F(WidgetTest, TheVideoAddressIsTakenBelowTheStreamingAssetsFolder)
{
    const std::string expected = Engine::Application::streamingAssetsPath() + "/Video/a.mp4";
    for (std::optional<std::string> url :
         {std::optional<std::string>("StreamingAssets/Video/a.mp4"), std::optional<std::string>("Video/a.mp4"),
          std::optional<std::string>()}) {
        auto& o = Asleep("Video");
        auto& player = o.AddComponent<Engine::VideoPlayer>();
        player.url = url;
        o.AddComponent<Engine::UI::RawImage>();
        o.AddComponent<UIVideoPlayer>();
        o.SetActive(true);
        if (url)
            EXPECT_EQ(player.url, expected) << *url;
        else
            EXPECT_FALSE(player.url) << "no URL stays none";
        EXPECT_EQ(player.calls(), std::vector<Engine::VideoPlayer::Call>{Engine::VideoPlayer::Call::Prepare});
    }
}

TEST_F(WidgetTest, TheVideoShowsOncePreparedAndReportsEachEndUntilItIsDestroyed)
{
    auto& o = Asleep("Video");
    auto& player = o.AddComponent<Engine::VideoPlayer>();
    player.url = "Video/intro.mp4";
    player.isLooping = true;
    auto& image = o.AddComponent<Engine::UI::RawImage>();
    auto& video = o.AddComponent<UIVideoPlayer>();
    int ends = 0;
    video.PlayEnd = [&] { ++ends; };
    o.SetActive(true);
    EXPECT_EQ(video.videoPlayer, &player);
    EXPECT_EQ(video.rawImage, &image);
    Frames(3);
    EXPECT_FALSE(image.enabled()) << "hidden while preparing";
    EXPECT_FALSE(player.isPlaying());

    ASSERT_TRUE(player.CompletePreparation(640, 360));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(image.enabled());
    ASSERT_TRUE(image.texture());
    EXPECT_EQ(image.texture(), player.texture());
    EXPECT_EQ(image.texture()->width, 640);

    player.ReachLoopPoint();
    player.ReachLoopPoint();
    EXPECT_EQ(ends, 2) << "each loop end";
    SceneObject::Destroy(&video);
    Frames(1);
    player.ReachLoopPoint();
    EXPECT_EQ(ends, 2) << "not after the component is gone";
}

TEST_F(WidgetTest, ThePathWalkerTurnsItsModelOnBackAndForthPathsAndRestsAtTheEnds)
{
    struct Case {
        Engine::LoopType loopType;
        float idleTime;
        std::vector<bool> turnedAfterPass; // the model's half turn after each of three passes
    };
    const std::vector<Case> cases = {
        {Engine::LoopType::Yoyo, 0, {true, false, true}},
        {Engine::LoopType::Restart, 0, {false, false, false}},
        {Engine::LoopType::Yoyo, 2, {true, false, true}},
    };
    for (const Case& c : cases) {
        auto& o = Asleep("Walker");
        auto& path = o.AddComponent<Engine::TweenPath>();
        path.waypoints = {{3, 0, 0}}; // 3 units at the default speed of 3: one second a pass
        auto& model = SceneObject::Create("Model", &o);
        auto& animator = model.AddComponent<Engine::Animator>();
        auto& walker = o.AddComponent<TweenPathExtend>();
        walker.loopType = c.loopType;
        walker.IdleTime = c.idleTime;
        o.SetActive(true);
        EXPECT_TRUE(path.isSpeedBased);
        EXPECT_EQ(path.loops, -1);

        // Frame by frame: the model's turn once each pass has ended (at once, or when its rest
        // is over), and how long each rest kept the animator's speed at 0.
        Engine::Tween tween = path.tween();
        std::vector<bool> turned;
        std::vector<int> restFrames;
        int restStart = -1;
        float lastSpeed = 3;
        for (int frame = 1; frame <= 120 && turned.size() < 3; ++frame) {
            int passesBefore = tween.CompletedLoops();
            Frames(1);
            float speed = animator.GetFloat("Speed");
            bool isTurned = SameRotation(model.transform().localRotation, Quaternion::Euler(0, 180, 0));
            if (speed == 0 && lastSpeed != 0) {
                restStart = frame;
                EXPECT_NEAR(o.transform().localPosition.x, turned.size() % 2 == 0 || c.loopType != Engine::LoopType::Yoyo ? 3 : 0, 1e-4)
                    << "rests at the end of the pass";
                EXPECT_EQ(isTurned, !turned.empty() && turned.back()) << "the turn waits for the end of the rest";
            }
            if (speed != 0 && lastSpeed == 0 && restStart >= 0) {
                restFrames.push_back(frame - restStart);
                turned.push_back(isTurned);
            }
            if (c.idleTime == 0 && tween.CompletedLoops() != passesBefore)
                turned.push_back(isTurned);
            if (frame == 1) {
                EXPECT_EQ(speed, 3) << "the walker's speed while it moves";
            }
            lastSpeed = speed;
        }
        EXPECT_EQ(turned, c.turnedAfterPass) << "loop kind " << static_cast<int>(c.loopType) << ", idle " << c.idleTime;
        if (c.idleTime > 0) {
            EXPECT_EQ(restFrames, (std::vector<int>{16, 16, 16})) << "2 s at 0.125 s a frame";
        }
        SceneObject::DestroyImmediate(&o);
    }
}

TEST_F(WidgetTest, TheGlobeShowsOnlyTheMarkersWithinFifteenDegreesOfTheCamera)
{
    auto& cam = SceneObject::Create("Camera");
    cam.transform().localPosition = {0, 4.04f, -8.67f}; // where the glide goes
    auto& globe = Asleep("Globe");
    struct Marker {
        const char* name;
        float degrees; // around the globe from the camera's side; NaN: straight above the centre
        bool shown;
    };
    const std::vector<Marker> markers = {
        {"ahead", 0, true}, {"near", 14.9f, true}, {"edge", 15, false}, {"past", 16, false},
        {"side", 90, false}, {"behind", 180, false}, {"above", NAN, true},
    };
    for (const Marker& m : markers) {
        auto& child = SceneObject::Create(m.name, &globe);
        double r = m.degrees * 3.14159265358979 / 180;
        child.transform().localPosition = std::isnan(m.degrees)
            ? Vector3{0, 5, 0}
            : Vector3{static_cast<float>(5 * std::sin(r)), -2, static_cast<float>(-5 * std::cos(r))};
    }
    auto& click = globe.AddComponent<ContryClick>();
    click.cam = &cam.transform();
    globe.SetActive(true);
    for (auto child : globe.children())
        EXPECT_FALSE(child->activeSelf()) << child->name() << ": hidden when it wakes";

    Frames(1);
    for (const Marker& m : markers)
        EXPECT_EQ(globe.FindChild(m.name)->activeSelf(), m.shown) << m.name;

    // Turned away (the glide stopped first): the shown ones go.
    Engine::Tweens::Kill(cam.transform());
    cam.transform().localPosition = {8.67f, 4.04f, 0};
    Frames(1);
    EXPECT_FALSE(globe.FindChild("ahead")->activeSelf());
    EXPECT_TRUE(globe.FindChild("side")->activeSelf());
}

TEST_F(WidgetTest, TheCameraGlidesToItsStartPoseInOneSecond)
{
    auto& cam = SceneObject::Create("Camera");
    auto& globe = Asleep("Globe");
    globe.AddComponent<ContryClick>().cam = &cam.transform();
    globe.SetActive(true);
    Frames(9); // the glide is made in the first frame and counts from the next
    Vector3 p = cam.transform().localPosition;
    EXPECT_NEAR(p.y, 4.04f, 1e-4);
    EXPECT_NEAR(p.z, -8.67f, 1e-4);
}

TEST_F(WidgetTest, LookAtFacesItsTargetAndTakesTheMainCameraOnlyWhenAskedAndThere)
{
    auto& authored = SceneObject::Create("Authored").transform();
    authored.localPosition = {0, 0, 5};

    struct Case {
        bool lookAtMain;
        bool mainExists;
        bool targetsMain;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        Engine::Camera* main = nullptr;
        if (c.mainExists) {
            auto& cameraObject = SceneObject::Create("Main");
            cameraObject.tag = "MainCamera";
            cameraObject.transform().localPosition = {5, 0, 0};
            main = &cameraObject.AddComponent<Engine::Camera>();
        }
        auto& o = Asleep("Looker");
        auto& look = o.AddComponent<LookAtCamera>();
        look.target = &authored;
        look.IsLootAtMain = c.lookAtMain;
        o.SetActive(true);
        Frames(1);
        Vector3 forward = o.transform().forward();
        if (c.targetsMain) {
            EXPECT_EQ(look.target, &main->transform());
            EXPECT_NEAR(forward.x, 1, 1e-5);
        } else {
            EXPECT_EQ(look.target, &authored);
            EXPECT_NEAR(forward.z, 1, 1e-5);
        }
        SceneObject::DestroyImmediate(&o);
        if (main)
            SceneObject::DestroyImmediate(&main->gameObject());
    }

    // No target: the object keeps its rotation.
    auto& idle = SceneObject::Create("Idle");
    idle.transform().localRotation = Quaternion::Euler(0, 30, 0);
    idle.AddComponent<LookAtCamera>();
    Frames(1);
    EXPECT_TRUE(SameRotation(idle.transform().localRotation, Quaternion::Euler(0, 30, 0)));
}
