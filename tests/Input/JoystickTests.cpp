// The movement joystick, the look pad and model turning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Input/Collider2D.h"
#include "Engine/Resources/Resources.h"
#include "Engine/UI/CanvasGroup.h"
#include "InputTestSupport.h"
#include "Zarn_MainLibrary/Library/UIExtend/JoystickComponent.h"
#include "Zarn_MainLibrary/Library/UIExtend/JoystickLookComponent.h"
#include "Zarn_MainLibrary/Library/UIExtend/ModelScrol.h"

using namespace InputTests;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::UI::RectTransform;
using Strings = std::vector<std::string>;

namespace {

// Three decimals hide float noise, so whole log entries can be compared as strings. The sign
// survives the rounding: a tiny negative number prints as "-0.000" and does not equal "0.000".
std::string Text(Vector2 v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f %.3f", v.x, v.y);
    return buffer;
}

// Fixture for the joystick tests. The joystick's callbacks append to the inherited log, so one
// list holds moves and drag states in the order they were told.
class JoystickTest : public InputTest {
public:
    // A joystick centred on the canvas: a 300 x 300 background (the joystick's own element, so a
    // radius of (300 - 100 - 70) / 2 = 65) and a 100 x 100 knob. Made inactive, so that its
    // fields can be set before it wakes; Activate wakes it and runs its Start.
    JoystickComponent& MakeJoystick()
    {
        auto& object = SceneObject::Create("Joystick", &canvas->gameObject());
        object.SetActive(false);
        auto& rt = RectTransform::Of(object);
        rt.setSizeDelta({300, 300});
        object.AddComponent<Engine::UI::Image>();
        auto& knob = SceneObject::Create("Knob", &object);
        auto& knobRect = RectTransform::Of(knob);
        knobRect.setSizeDelta({100, 100});
        knob.AddComponent<Engine::UI::Image>();
        auto& marker = SceneObject::Create("Direction", &object);
        RectTransform::Of(marker);
        auto& joystick = object.AddComponent<JoystickComponent>();
        // The knob is the content that moves and the joystick's own rectangle is the background.
        // The sizes of the two give the radius, so changing either size changes the expected
        // numbers in the tests below.
        joystick.content = &knobRect;
        joystick.JoyBg = &rt;
        joystick.JoyTouchDir = &marker.AddComponent<Engine::UI::Image>();
        joystick.movementType = Engine::UI::ScrollRect::MovementType::Unrestricted;
        // Both callbacks capture the fixture and write to its log, so a joystick made here must
        // not outlive the test that made it.
        joystick.onMove = [this](Vector2 v) { log.push_back("move " + Text(v)); };
        joystick.onDragState = [this](bool on) { log.push_back(on ? "drag on" : "drag off"); };
        return joystick;
    }
    static void Activate(JoystickComponent& joystick)
    {
        joystick.gameObject().SetActive(true);
        Frame(); // Start
    }
    // The screen point of a canvas-local point.
    Vector2 Screen(Vector2 local) const
    {
        // 540, 960 is the middle of a 1080 x 1920 screen. The factor is read at the time of the
        // call, so set it before asking for a point: at scale 2 the local point (100, 50) becomes
        // (740, 1060).
        float s = canvas->scaleFactor();
        return {540 + local.x * s, 960 + local.y * s};
    }
};

} // namespace

TEST_F(JoystickTest, KnobFollowsWithinTheRadiusAndReportsItsDeflection)
{
    // One row of the table: the joystick's settings, the length of the drag, the moves that must
    // be reported and where the knob must end.
    struct Case {
        const char* what;
        float scale;          // canvas scale factor: screen pixels per canvas unit
        bool constantSpeed;
        float dragPixels;     // to the right, after the drag has begun
        Strings moves;
        float knobX;          // canvas units
    };
    // With a radius of 65, a drag of 39 units reports 39 / 65 = 0.6. At scale 2 it takes 78 pixels
    // to cover the same 39 units. At scale 0.5, 100 pixels are 200 units, so the knob stops at 65.
    // With constant speed, 13 units would be 0.2 in proportion, yet the report has length 1 while
    // the knob still stands at 13.
    const Case cases[] = {
        {"inside the radius: proportional", 1, false, 39, {"move 0.000 0.000", "move 0.600 0.000"}, 39},
        {"beyond it: on the circle, length 1", 1, false, 200, {"move 0.000 0.000", "move 1.000 0.000"}, 65},
        {"constant speed: the unit direction", 1, true, 13, {"move 0.000 0.000", "move 1.000 0.000"}, 13},
        {"canvas at scale 2: pixels are half units", 2, false, 78, {"move 0.000 0.000", "move 0.600 0.000"}, 39},
        {"canvas at scale 0.5: beyond the radius", 0.5f, false, 100, {"move 0.000 0.000", "move 1.000 0.000"}, 65},
    };
    for (const auto& c : cases) {
        // The scale is set before the joystick is made and before Screen is called, because both
        // the drag points and the expected knob position depend on it.
        canvas->setScaleFactor(c.scale);
        canvas->UpdateCanvas();
        auto& joystick = MakeJoystick();
        joystick.ConstantSpeed = c.constantSpeed;
        Activate(joystick);
        // Drops whatever was logged while the joystick woke, so the comparison below covers the
        // drag alone.
        log.clear();
        // The first move, 15 pixels, starts the drag and gives the zero report. Deflection counts
        // from that point, so the second move's further dragPixels are the whole deflection. The
        // touch stays down after the stroke, which lets the knob be checked before it returns.
        Vector2 centre = Screen({0, 0});
        // The drag begins at the first move.
        Stroke(centre, {centre + Vector2{15, 0}, centre + Vector2{15 + c.dragPixels, 0}}, false);
        // The drag state is told before the first move, so it heads the list in every row.
        Strings expected = {"drag on"};
        expected.insert(expected.end(), c.moves.begin(), c.moves.end());
        EXPECT_EQ(log, expected) << c.what;
        EXPECT_NEAR(joystick.content->anchoredPosition().x, c.knobX, 1e-3) << c.what;
        InputSimulator::TouchUp(0);
        Frame();
        EXPECT_EQ(log.back(), "drag off") << c.what << ": the end is told by the drag state, not by a zero move";
        EXPECT_EQ(joystick.content->anchoredPosition(), Vector2(0, 0)) << c.what;
        // Removes this row's joystick so that it cannot take the touches meant for the next one.
        SceneObject::DestroyImmediate(&joystick.gameObject());
    }
}

TEST_F(JoystickTest, PressMovesTheJoystickThereAndReleasePutsItBack)
{
    auto& joystick = MakeJoystick();
    Activate(joystick);
    log.clear();
    // A press without movement: the joystick itself jumps to the point, while the knob's drag
    // never begins. That is why the log is still empty after the release.
    InputSimulator::TouchDown(0, Screen({100, 50}));
    Frame();
    EXPECT_EQ(joystick.transform().localPosition, Vector3(100, 50, 0));
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_EQ(joystick.transform().localPosition, Vector3(0, 0, 0));
    EXPECT_EQ(log, Strings{}) << "no callback without a drag";

    // The same press as before, now with the position fixed, must leave the joystick where it is.
    // The flag is changed after waking, so it has to be read when the press comes.
    joystick.FixedPostion = true;
    InputSimulator::TouchDown(0, Screen({100, 50}));
    Frame();
    EXPECT_EQ(joystick.transform().localPosition, Vector3(0, 0, 0));
    InputSimulator::TouchUp(0);
    Frame();

    joystick.FixedPostion = false;
    // The flag is cleared again first, so that the button number is the one thing that can keep
    // the joystick still here.
    InputSimulator::MouseMove(Screen({100, 50}));
    InputSimulator::MouseDown(1);
    Frame();
    EXPECT_EQ(joystick.transform().localPosition, Vector3(0, 0, 0)) << "only the primary button moves it";
}

TEST_F(JoystickTest, IdleTransparencyFadesInWhileDraggedAndTheMarkerPointsAtTheKnob)
{
    // FreeAlpha is left as it is, and the joystick must then do without a canvas group. It is
    // destroyed before the second joystick is made in the same place.
    auto& plain = MakeJoystick();
    Activate(plain);
    EXPECT_FALSE(plain.GetComponent<Engine::UI::CanvasGroup>()) << "FreeAlpha 1: no canvas group";
    SceneObject::DestroyImmediate(&plain.gameObject());

    auto& joystick = MakeJoystick();
    // Has to be set before Activate: the group is looked up right after waking and must already
    // have this alpha.
    joystick.FreeAlpha = 0.5f;
    Activate(joystick);
    auto group = joystick.GetComponent<Engine::UI::CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->alpha(), 0.5f);
    Frame(4);
    EXPECT_EQ(joystick.JoyTouchDir->color().a, 0) << "the marker hides when the joystick wakes";

    Vector2 centre = Screen({0, 0});
    // Straight up: the drag starts at height 20 and ends at 60, a deflection of 40 units upward.
    // The alpha is checked at once, while the fade is still under way.
    Stroke(centre, {centre + Vector2{0, 20}, centre + Vector2{0, 60}}, false);
    EXPECT_GT(group->alpha(), 0.5f);
    EXPECT_LT(group->alpha(), 1.0f) << "fading in over 0.35 s";
    // Four more frames outlast the 0.35 s fade, so the alpha can be compared exactly instead of
    // within a range.
    Frame(4);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(joystick.JoyTouchDir->color().a, 1);
    // Turning the up vector by the marker's rotation gives the direction the marker points in.
    // Comparing that vector avoids depending on how an angle is expressed, since 270 and -90
    // degrees give the same one.
    Vector3 up = joystick.JoyTouchDir->transform().rotation() * Vector3(0, 1, 0);
    EXPECT_NEAR(up.x, 0, 1e-5);
    EXPECT_NEAR(up.y, 1, 1e-5);

    // The height of 20 is where the drag began, so the offset from there is (-100, 0), purely to
    // the left. With a height of 0 the marker would point slightly downward and the check on y
    // would fail.
    InputSimulator::TouchMove(0, centre + Vector2{-100, 20});
    Frame();
    up = joystick.JoyTouchDir->transform().rotation() * Vector3(0, 1, 0);
    EXPECT_NEAR(up.x, -1, 1e-5) << "turned toward a knob on the left";
    EXPECT_NEAR(up.y, 0, 1e-5);

    InputSimulator::TouchUp(0);
    // Leaves time for both fades to finish: the group returns to FreeAlpha and the marker to
    // invisible.
    Frame(5);
    EXPECT_EQ(group->alpha(), 0.5f);
    EXPECT_EQ(joystick.JoyTouchDir->color().a, 0);
}

TEST_F(JoystickTest, TemplateGivesItsFieldsAndMovementRulesBeforeItWakes)
{
    // The same sizes as in MakeJoystick, but with the fields given as data. "content" refers to
    // the child by name, although the children are listed after the components that refer to them.
    auto joystickTemplate = Engine::ObjectTemplate::Parse("Joystick", R"({
        "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": {"x": 300, "y": 300}}},
            {"type": "Image"},
            {"type": "JoystickComponent", "fields": {"content": {"$ref": "Knob"}, "JoyBg": {"$ref": ""},
                "movementType": "Unrestricted", "FreeAlpha": 0.5, "RadiusOffset": -100}}],
        "children": [{"name": "Knob", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": {"x": 100, "y": 100}}}, {"type": "Image"}]}]})").value();
    auto& object = Engine::Instantiate(*joystickTemplate, &canvas->gameObject());
    auto joystick = object.GetComponent<JoystickComponent>();
    Frame();
    EXPECT_EQ(joystick->movementType, Engine::UI::ScrollRect::MovementType::Unrestricted);
    // The group's existence and its alpha show that FreeAlpha was in place when the joystick woke;
    // a value that arrived later would have found the default.
    ASSERT_TRUE(object.GetComponent<Engine::UI::CanvasGroup>());
    EXPECT_EQ(object.GetComponent<Engine::UI::CanvasGroup>()->alpha(), 0.5f);
    // The drag starts at 555 and goes on for 200 pixels, well past the radius, so the knob's
    // position equals the radius itself. It comes out at 50 rather than 65, which shows that
    // RadiusOffset came from the template.
    Stroke({540, 960}, {{555, 960}, {755, 960}}, false);
    EXPECT_NEAR(joystick->content->anchoredPosition().x, 50, 1e-3) << "radius (300 - 100 - 100) / 2";
}

namespace {

// Fixture with a look pad covering the whole 1080 x 1920 area. Drag states, look movements and
// pinch steps go into one log, so their order is tested too.
class LookPadTest : public InputTest {
public:
    void SetUp() override
    {
        InputTest::SetUp();
        auto& object = Box("Pad", {0, 0, 1080, 1920}, nullptr, false);
        pad = &object.AddComponent<JoystickLookComponent>();
        pad->onDragState = [this](bool on) { log.push_back(on ? "look on" : "look off"); };
        pad->onDrag = [this](Vector2 d) { log.push_back("look " + Text(d)); };
        // Text prints two numbers and the first five characters are kept. A step of 1 is logged as
        // "1.000" and a step of -1 as "-1.00", because the minus sign takes one of the five
        // places. Expected strings must be written that way.
        pad->onPinch = [this](float step) { log.push_back("pinch " + Text({step, 0}).substr(0, 5)); };
    }
    JoystickLookComponent* pad = nullptr;
};

} // namespace

TEST_F(LookPadTest, OneFingerDragReportsItsMovementOncePerFrame)
{
    InputSimulator::TouchDown(0, {500, 500});
    Frame();
    InputSimulator::TouchMove(0, {520, 500}); // the drag begins; its first move is where it starts
    Frame();
    InputSimulator::TouchMove(0, {620, 500});
    Frame();
    // Nothing moves in this frame, yet the pad still reports, with a zero movement. This is the
    // second "look 0.000 0.000" in the expected log.
    Frame(); // resting
    // The move and the lift reach the pad in the same frame. The log then holds just the end of
    // the drag, with no report for these last 50 pixels.
    InputSimulator::TouchMove(0, {620, 450});
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_EQ(log, (Strings{"look on", "look 0.000 0.000", "look 1.000 0.000", "look 0.000 0.000", "look off"}));
}

TEST_F(LookPadTest, PinchReportsTheFingersClosingAndLiftingTheSecondResumesTheLook)
{
    InputSimulator::TouchDown(0, {100, 500});
    InputSimulator::TouchDown(1, {400, 500});
    Frame();
    // The distance falls from 300 to 250 pixels, and closing is reported as a positive step.
    // Moving the other finger out to 50 brings it back to 300 and gives the negative one. Neither
    // move produces a look entry.
    InputSimulator::TouchMove(1, {350, 500}); // 50 px closer in one step
    Frame();
    InputSimulator::TouchMove(0, {50, 500}); // 50 px apart again
    Frame();
    EXPECT_EQ(log, (Strings{"pinch 1.000", "pinch -1.00"}));
    log.clear();

    // The finger that was down first takes over the look. It starts with the drag state and a zero
    // movement, so the distance it covered during the pinch does not show up as a jump.
    InputSimulator::TouchUp(1);
    Frame();
    InputSimulator::TouchMove(0, {150, 500});
    Frame();
    EXPECT_EQ(log, (Strings{"look on", "look 0.000 0.000", "look 1.000 0.000"}));
}

TEST_F(LookPadTest, LiftingTheFirstOfTwoFingersBlocksThePadUntilBothAreUp)
{
    InputSimulator::TouchDown(0, {100, 500});
    InputSimulator::TouchDown(1, {400, 500});
    Frame();
    InputSimulator::TouchUp(0);
    Frame();
    // Two moves, because the first move of a normal drag would report zero and the second a real
    // movement. The log must stay empty through both.
    InputSimulator::TouchMove(1, {300, 500});
    Frame();
    InputSimulator::TouchMove(1, {200, 500});
    Frame();
    EXPECT_EQ(log, Strings{});
    InputSimulator::TouchUp(1);
    Frame();
    // A new touch id after both fingers are up. Its first move starts a normal drag, which shows
    // that the block has ended.
    InputSimulator::TouchDown(2, {500, 500});
    Frame();
    InputSimulator::TouchMove(2, {520, 500});
    Frame();
    EXPECT_EQ(log, (Strings{"look on", "look 0.000 0.000"})) << "all up: the pad works again";
}

TEST_F(LookPadTest, AfterBeingDisabledTheFirstPressReportsNothing)
{
    // No frame runs between the two calls, so whatever the next press finds was caused by the
    // calls themselves.
    pad->setEnabled(false);
    pad->setEnabled(true);
    // Two identical strokes, both lifted at the end. The first yields the lone "look off" at the
    // head of the expected log and the second yields the remaining three entries.
    for (int press = 0; press < 2; ++press) {
        Stroke({500, 500}, {{520, 500}});
    }
    // The first press looks at nothing; its end of drag still tells the drag state is off.
    EXPECT_EQ(log, (Strings{"look off", "look on", "look 0.000 0.000", "look off"}));
}

TEST_F(LookPadTest, OnADesktopAnEndOfDragWithTheMouseUpForgetsThePointersAndBlocks)
{
    // Works on a copy and changes just the platform, so the rest of the simulated device stays as
    // the fixture set it up.
    auto profile = Engine::Device::Profile();
    profile.platform = Engine::RuntimePlatform::LinuxPlayer;
    Engine::Device::SetProfile(profile);
    // A press the pad counted whose release it never heard (it came outside the window), then
    // the end of its drag with the mouse button up.
    PointerEventData stranded(system);
    // An id that the strokes below do not use, so their presses and releases cannot stand in for
    // this one's.
    stranded.pointerId = 7;
    // The handlers are called directly, without simulated input. The pad therefore counts a
    // pointer while the mouse button is up, which is the state this test needs.
    pad->OnPointerDown(stranded);
    pad->OnEndDrag(stranded);
    EXPECT_EQ(log, (Strings{"look off"}));
    log.clear();
    // Two moves again, so that a working pad would have reported 50 pixels of movement. Lifting at
    // the end of this stroke is what ends the block for the next one.
    Stroke({100, 500}, {{150, 500}, {200, 500}});
    EXPECT_EQ(log, (Strings{"look off"})) << "blocked: a first pointer again, but no look";
    log.clear();
    Stroke({100, 500}, {{120, 500}});
    EXPECT_EQ(log, (Strings{"look on", "look 0.000 0.000", "look off"})) << "every pointer was up: it works again";
}

TEST_F(LookPadTest, WheelReportsItsRawVerticalDelta)
{
    InputSimulator::MouseMove({500, 500});
    // The horizontal 4 must not show up anywhere. The vertical -3 arrives unscaled and is logged
    // as "-3.00" after the cut to five characters.
    InputSimulator::Scroll({4, -3});
    Frame();
    EXPECT_EQ(log, (Strings{"pinch -3.00"}));
}

TEST_F(LookPadTest, ClickWithoutADragGoesThroughToEverythingBeneath)
{
    // Made after the pad, so drawn over it; the pad moves on top.
    Box("Lower", {0, 0, 200, 200}).AddComponent<ClickRecorder>(log);
    Box("Upper", {0, 0, 200, 200}).AddComponent<ClickRecorder>(log);
    // This second pad lies above both boxes and below the fixture's pad. If it also passed the
    // click on, the boxes would be logged more than once.
    auto& second = Box("SecondPad", {0, 0, 200, 200}, nullptr, false);
    second.AddComponent<JoystickLookComponent>();
    pad->transform().SetAsLastSibling();
    // The pass-through delivers the click alone. A box that is tapped directly would log its down
    // and up as well.
    Tap({100, 100});
    EXPECT_EQ(log, (Strings{"click Upper", "click Lower"})) << "the pad below does not pass the click on again";
    log.clear();

    Stroke({100, 100}, {{150, 100}});
    EXPECT_EQ(log, (Strings{"look on", "look 0.000 0.000", "look off"})) << "a drag's click goes nowhere";
}

namespace {

// Fixture for turning a model by touch. Both axes are enabled; tests that need one axis switch the
// other off.
class ModelScrolTest : public InputTest {
public:
    void SetUp() override
    {
        InputTest::SetUp();
        // No camera: screen points are world points. A square of 200 around (500, 500).
        auto& object = SceneObject::Create("Model");
        object.transform().localPosition = {500, 500, 0};
        // The points are relative to the object, so the hit area covers 400 to 600 on both axes.
        // Presses in the tests are placed inside or outside that range on purpose.
        object.AddComponent<Engine::Input::PolygonCollider2D>().points = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
        model = &object.AddComponent<ModelScrol>();
        model->Horizontal = true;
        model->Vertical = true;
    }
    Quaternion Rotation() const { return model->transform().rotation(); }
    ModelScrol* model = nullptr;
};

void ExpectSame(Quaternion a, Quaternion b, const char* what)
{
    // q and -q are the same rotation.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // For unit quaternions the dot product is the cosine of half the angle between them. A
    // tolerance of 1e-5 therefore lets through differences up to about half a degree, and the
    // turns tested here, 1.5 degrees and more, are well above that.
    EXPECT_NEAR(std::abs(dot), 1, 1e-5) << what;
}

} // namespace

TEST_F(ModelScrolTest, OneFingerFromAPressOnTheModelTurnsItAboutTheWorldAxes)
{
    Stroke({550, 450}, {{560, 470}}, false);
    // The finger moves by (10, 20), at 0.15 degrees per pixel: 3 degrees about x from the vertical
    // part and -1.5 about y from the horizontal part. The right factor acts first, so the order
    // matters: the turn about y comes before the one about x.
    Quaternion expected = Quaternion::Euler(0.15f * 20, 0, 0) * Quaternion::Euler(0, -0.15f * 10, 0);
    ExpectSame(Rotation(), expected, "both axes in one frame");

    // A second finger holds it; lifting it lets the first go on.
    InputSimulator::TouchDown(1, {900, 900});
    // The first finger travels from 560 to 650 while the second is down. None of these 90 pixels
    // may turn the model, neither now nor after the second finger lifts.
    InputSimulator::TouchMove(0, {600, 470});
    Frame();
    InputSimulator::TouchMove(0, {650, 470});
    Frame();
    ExpectSame(Rotation(), expected, "two touches: no turn");
    InputSimulator::TouchUp(1);
    Frame();
    // Movement counts from the finger's last position, so this is 10 pixels, or -1.5 degrees. Had
    // the movement been saved up during the hold, it would be 100 pixels and -15 degrees.
    InputSimulator::TouchMove(0, {660, 470});
    Frame();
    // The new turn is multiplied on the left, which makes it a turn about the world's y axis. On
    // the right it would be about the model's own axis, already tilted by the first stroke.
    expected = Quaternion::Euler(0, -1.5f, 0) * expected;
    ExpectSame(Rotation(), expected, "one touch again");
}

TEST_F(ModelScrolTest, NothingTurnsItWithoutAPressOnItsColliderOrWithTheMouse)
{
    model->Vertical = false;
    Stroke({700, 700}, {{800, 700}}); // outside the collider
    ExpectSame(Rotation(), Quaternion::identity(), "press beside the model");

    InputSimulator::MouseMove({500, 500});
    InputSimulator::MouseDown(0); // a press on the collider, but no touch is ever down
    Frame();
    InputSimulator::MouseMove({600, 500});
    Frame();
    ExpectSame(Rotation(), Quaternion::identity(), "the mouse");

    InputSimulator::TouchDown(0, {500, 500});
    Frame();
    // The finger moves by (20, 30). The horizontal part gives -0.15 * 20 = -3 degrees, and the 30
    // pixels upward are ignored because Vertical is off.
    InputSimulator::TouchMove(0, {520, 530});
    Frame();
    ExpectSame(Rotation(), Quaternion::Euler(0, -3, 0), "horizontal only");
}
