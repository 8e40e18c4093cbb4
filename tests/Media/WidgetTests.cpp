// The scene and media widgets: the video player's address and showing, the path walker's turns
// and rests, the globe's markers, the look-at component, and the data holders authored in
// screen templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Application.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/VideoPlayer.h"
#include "Engine/Tween/Tween.h"
#include "Engine/Tween/TweenPath.h"
#include "Engine/Resources/Resources.h"
#include "Engine/UI/Image.h"
#include "MediaFixture.h"
#include "Zarn_MainLibrary/Library/UIExtend/ContryClick.h"
#include "Zarn_MainLibrary/Library/UIExtend/LookAtCamera.h"
#include "Zarn_MainLibrary/Library/UIExtend/SpriteAtlasList.h"
#include "Zarn_MainLibrary/Library/UIExtend/SpriteAtlasSouce.h"
#include "Zarn_MainLibrary/Library/UIExtend/TweenPathExtend.h"
#include "Zarn_MainLibrary/Library/UIExtend/UIOutlet.h"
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

TEST_F(WidgetTest, AScreenTemplateCarriesOutletsAndAtlasesForTheGameCode)
{
    auto screen = Engine::ObjectTemplate::Parse("UI/Shop", R"({
        "name": "Shop",
        "components": [
            {"type": "UIOutlet", "fields": {"OutletInfos": [
                {"Name": "Icon", "ComponentType": "Image", "Object": {"$ref": "Panel/Icon"}},
                {"Name": "Close", "Object": {"$ref": "Close"}},
                {"Name": "Unset", "ComponentType": "Image", "Object": null}]}},
            {"type": "SpriteAtlasList", "fields": {"AtlasList": [
                {"name": "Icons", "sprites": [{"name": "coin", "width": 32, "height": 24}]},
                {"name": "Frames", "sprites": []}]}},
            {"type": "SpriteAtlasSouce", "fields": {"Souce": {"name": "Gems", "sprites": [
                {"name": "ruby", "width": 16, "height": 16}]}}}],
        "children": [
            {"name": "Panel", "children": [{"name": "Icon", "components": [{"type": "Image"}]}]},
            {"name": "Close"}]})").value();
    auto& shop = Engine::Instantiate(*screen);

    // The game code's lookup: an entry by its Name.
    auto outlet = shop.GetComponent<UIOutlet>();
    ASSERT_TRUE(outlet);
    auto find = [&](const std::string& name) -> Engine::Object* {
        auto& infos = outlet->OutletInfos;
        auto it = std::find_if(infos.begin(), infos.end(), [&](const auto& i) { return i.Name == name; });
        return it == infos.end() ? nullptr : it->Object.get();
    };
    ASSERT_EQ(outlet->OutletInfos.size(), 3u);
    EXPECT_EQ(outlet->OutletInfos[0].ComponentType, "Image");
    EXPECT_EQ(find("Icon"), shop.FindChild("Panel/Icon")->GetComponent<Engine::UI::Image>().get());
    EXPECT_EQ(find("Close"), shop.FindChild("Close").get());
    EXPECT_EQ(find("Unset"), nullptr);

    auto list = shop.GetComponent<SpriteAtlasList>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->AtlasList.size(), 2u);
    EXPECT_EQ(list->AtlasList[0]->name, "Icons");
    ASSERT_TRUE(list->AtlasList[0]->GetSprite("coin"));
    EXPECT_EQ(list->AtlasList[0]->GetSprite("coin")->rect.height, 24);
    EXPECT_EQ(list->AtlasList[1]->spriteCount(), 0);
    auto source = shop.GetComponent<SpriteAtlasSouce>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->Souce);
    EXPECT_EQ(source->Souce->name, "Gems");
    EXPECT_TRUE(source->Souce->GetSprite("ruby"));

    // The outlet's entry goes with its object.
    Engine::SceneObject::DestroyImmediate(shop.FindChild("Close").get());
    EXPECT_EQ(find("Close"), nullptr);

    struct Bad {
        const char* fields;
        const char* error;
    };
    const Bad bad[] = {
        {R"("UIOutlet", "fields": {"OutletInfos": {"Name": "Icon"}})", "UIOutlet.OutletInfos: expected an array"},
        {R"("UIOutlet", "fields": {"OutletInfos": [{"Name": 5}]})", "UIOutlet.OutletInfos[0].Name: expected a text, found 5"},
        {R"("UIOutlet", "fields": {"OutletInfos": ["Icon"]})", "UIOutlet.OutletInfos[0]: expected an object"},
        {R"("UIOutlet", "fields": {"OutletInfos": [{"Object": "Child"}]})", "UIOutlet.OutletInfos[0].Object: expected a reference"},
        {R"("UIOutlet", "fields": {"OutletInfos": [{"Object": {"$ref": "Nobody"}}]})", "the template has no object 'Nobody'"},
        {R"("UIOutlet", "fields": {"OutletInfos": [{"ComponentType": "NoSuchType", "Object": {"$ref": "Child"}}]})",
         "UIOutlet.OutletInfos[0].ComponentType: 'NoSuchType' is not a component type"},
        {R"("UIOutlet", "fields": {"OutletInfos": [{"ComponentType": "Image", "Object": {"$ref": "Child"}}]})",
         "UIOutlet.OutletInfos[0].Object: the object 'Child' has no component 'Image'"},
        {R"("SpriteAtlasList", "fields": {"AtlasList": {"name": "Icons"}})", "AtlasList: expected an array"},
        {R"("SpriteAtlasList", "fields": {"AtlasList": [{"name": "Icons", "sprites": [3]}]})", "AtlasList[0].sprites[0]: expected a sprite"},
        {R"("SpriteAtlasSouce", "fields": {"Souce": "Icons"})", "Souce: expected a sprite atlas"},
    };
    Engine::LogCapture log;
    for (const Bad& b : bad) {
        auto t = Engine::ObjectTemplate::Parse("UI/Bad", std::string(R"({"name": "Bad", "components": [{"type": )") +
                                                             b.fields + R"(}], "children": [{"name": "Child"}]})")
                     .value();
        try {
            Engine::Instantiate(*t);
            ADD_FAILURE() << b.fields << " loaded";
        } catch (const Engine::ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(b.error), std::string::npos) << e.what();
        }
        EXPECT_FALSE(Engine::SceneObject::Find("Bad")) << "nothing of a refused template is left";
    }
}
