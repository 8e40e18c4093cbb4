// The pointer helpers and triggers: listeners, click pass-through, swipe direction, long
// presses, the pressed look and the polygon hit area.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Input/Collider2D.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "InputTestSupport.h"
#include "Zarn_MainLibrary/Library/UIExtend/ButtonPress.h"
#include "Zarn_MainLibrary/Library/UIExtend/DragDirEventTrigger.h"
#include "Zarn_MainLibrary/Library/UIExtend/DragEventListener.h"
#include "Zarn_MainLibrary/Library/UIExtend/EventListener.h"
#include "Zarn_MainLibrary/Library/UIExtend/LongPressEventTrigger.h"
#include "Zarn_MainLibrary/Library/UIExtend/LongPressOrClickEventTrigger.h"
#include "Zarn_MainLibrary/Library/UIExtend/UIPolygonImage.h"

using namespace InputTests;
using Engine::Vector2Int;
using Strings = std::vector<std::string>;

namespace {

// Fixture for the pointer widgets. Its helper is public because the case table of the click
// pass-through test holds lambdas that receive the fixture as an argument and call it from outside
// the class.
class PointerWidgetsTest : public InputTest {
public:
    // The listener's click callback notes "<name> clicked".
    EventListener& Listening(SceneObject& object, bool pierce)
    {
        auto& listener = EventListener::Get(object);
        listener.IsPierceClickEvent = pierce;
        // The name is captured by value, so the callback does not reach back into the object when
        // it runs.
        listener.onClick = [this, name = object.name()](PointerEventData&) { log.push_back(name + " clicked"); };
        return listener;
    }
};

} // namespace

TEST_F(PointerWidgetsTest, GetReturnsTheOneListenerAndDragGetReplacesTheArgument)
{
    auto& object = Box("Object", {0, 0, 100, 100});
    // Get adds the listener on the first call and finds it again later, whether it is given the
    // object or a component on it. The count of one shows that no second listener was added on the
    // way.
    auto& first = EventListener::Get(object);
    EXPECT_EQ(&EventListener::Get(object), &first);
    EXPECT_EQ(&EventListener::Get(*object.GetComponent<Engine::UI::Image>()), &first);
    EXPECT_EQ(object.GetComponents<EventListener>().size(), 1u);

    // The argument can be of any type. The second call stores an int over the string, and any_cast
    // would throw if the string were still there.
    auto& drag = DragEventListener::Get(object, std::string("first"));
    auto& again = DragEventListener::Get(object, 7);
    EXPECT_EQ(&again, &drag);
    EXPECT_EQ(std::any_cast<int>(drag.arg), 7);
}

TEST_F(PointerWidgetsTest, ListenerForwardsEveryKindWithTheEventDataAndSkipsUnsetFields)
{
    auto& object = Box("Object", {0, 0, 100, 100});
    EventListener::Get(object); // nothing assigned: events pass without effect
    Tap({50, 50});

    auto& listener = EventListener::Get(object);
    const PointerEventData* seen = nullptr;
    // Makes a callback that logs its kind and remembers the event data. The kind is copied into
    // the inner lambda because it is a parameter of this call and is gone when the event arrives;
    // the log and the pointer outlive the events and are captured by reference.
    auto note = [&](const char* kind) {
        return [&, kind](PointerEventData& e) {
            log.push_back(kind);
            seen = &e;
        };
    };
    listener.onEnter = note("enter");
    listener.onDown = note("down");
    listener.onUp = note("up");
    listener.onClick = note("click");
    listener.onExit = note("exit");
    listener.onSelect = [&](Engine::Input::BaseEventData&) { log.push_back("select"); };
    listener.onUpdateSelect = [&](Engine::Input::BaseEventData&) { log.push_back("update"); };
    listener.onMove = [&](Engine::Input::AxisEventData& e) {
        log.push_back(e.moveDir == Engine::Input::MoveDirection::Right ? "move right" : "move");
    };
    // An unusual touch id, so that finding 5 in the event data shows the real pointer's data was
    // handed over and not a default one.
    InputSimulator::TouchDown(5, {50, 50});
    Frame();
    EXPECT_EQ(seen->pointerId, 5);
    InputSimulator::TouchUp(5);
    Frame();
    // Selection is made by hand, since the tap itself does not select this object. The arrow key
    // then gives the selected object an update and a move in the same frame.
    system->SetSelectedGameObject(&object);
    InputSimulator::KeyDown(Engine::Input::KeyCode::RightArrow);
    Frame();
    EXPECT_EQ(log, (Strings{"enter", "down", "up", "click", "exit", "select", "update", "move right"}));
}

TEST_F(PointerWidgetsTest, PierceClickGoesToTheFirstHitBelowThatCanTakeIt)
{
    // One row: whether the listener on top passes clicks on, what lies under it, and who must
    // report the click.
    struct Case {
        const char* what;
        bool pierce;
        std::function<void(PointerWidgetsTest&)> below; // made before the listener, so under it
        Strings clicks;
    };
    // Adds a button that logs its own press. The name pointer is copied into the callback, which
    // is fine for the string literals passed here.
    auto button = [](PointerWidgetsTest& t, const char* name) {
        auto& o = t.Box(name, {0, 0, 100, 100});
        o.AddComponent<Engine::UI::Button>().onClick.AddListener([&t, name] { t.log.push_back(std::string(name) + " pressed"); });
        return &o;
    };
    const Case cases[] = {
        {"pass-through off: the listener alone", false, [&](PointerWidgetsTest& t) { button(t, "Button"); }, {"Top clicked"}},
        {"nothing else under it", true, [](PointerWidgetsTest&) {}, {"Top clicked"}},
        {"a button over an image: the button alone", true, [&](PointerWidgetsTest& t) {
             // The recorder on the image sits under the button. Its silence shows that the click
             // stops at the first object that can take it.
             t.Box("Image", {0, 0, 100, 100}).AddComponent<ClickRecorder>(t.log);
             button(t, "Button");
         }, {"Top clicked", "Button pressed"}},
        {"a text is passed over for the listener below it", true, [](PointerWidgetsTest& t) {
             t.Listening(t.Box("Lower", {0, 0, 100, 100}), false);
             auto& label = t.Box("Label", {0, 0, 100, 100}, nullptr, false);
             label.AddComponent<Engine::UI::Text>();
             // The recorder is there to give the label away: if the walk stopped at the text,
             // "click Label" would be logged.
             label.AddComponent<ClickRecorder>(t.log);
         }, {"Top clicked", "Lower clicked"}},
        {"an image that is no raycast target never is a hit; a child of a ButtonPress sends it to the parent", true,
         [](PointerWidgetsTest& t) {
             auto& parent = t.Box("Pressable", {0, 0, 100, 100}, nullptr, false);
             parent.AddComponent<ButtonPress>();
             parent.AddComponent<ClickRecorder>(t.log);
             auto& child = t.Box("Child", {0, 0, 100, 100}, &parent);
             // Parent and child both have a recorder, so the log tells which of them received the
             // click. It must be the parent, because that is where the ButtonPress is.
             child.AddComponent<ClickRecorder>(t.log);
         }, {"Top clicked", "click Pressable"}},
        {"only the hit object's handlers run, not its parents'", true, [](PointerWidgetsTest& t) {
             auto& parent = t.Box("Parent", {0, 0, 100, 100}, nullptr, false);
             parent.AddComponent<ClickRecorder>(t.log);
             // The child is hit and has nothing to handle a click. The parent has, but the click
             // is not handed up to it, unlike in the ButtonPress row above.
             t.Box("Plain", {0, 0, 100, 100}, &parent);
         }, {"Top clicked"}},
        {"an image without click handlers still ends the walk", true, [](PointerWidgetsTest& t) {
             t.Box("Deeper", {0, 0, 100, 100}).AddComponent<ClickRecorder>(t.log);
             t.Box("Plain", {0, 0, 100, 100});
         }, {"Top clicked"}},
    };
    for (const auto& c : cases) {
        log.clear();
        // The lower objects are built before Top, and later siblings are drawn over earlier ones,
        // so Top is the one that the tap hits.
        c.below(*this);
        auto& top = Box("Top", {0, 0, 100, 100});
        Listening(top, c.pierce);
        Tap({50, 50});
        EXPECT_EQ(log, c.clicks) << c.what;
        // Empties the canvas, since leftovers from this row would lie under the next row's Top and
        // could take its click.
        for (auto&& o : canvas->gameObject().children())
            SceneObject::DestroyImmediate(o.get());
    }
}

TEST_F(PointerWidgetsTest, PassedOnClickIsNotPassedOnAgain)
{
    // Two overlapping listeners that both pass clicks on, over a third one: the click reaches
    // the one beneath the clicked one once, and goes no further.
    Listening(Box("Bottom", {0, 0, 100, 100}), true);
    // Middle also passes clicks on, so a real tap on it would reach Bottom. Here it receives a
    // click that was itself passed on, and that one must stop.
    Listening(Box("Middle", {0, 0, 100, 100}), true);
    Listening(Box("Top", {0, 0, 100, 100}), true);
    Tap({50, 50});
    EXPECT_EQ(log, (Strings{"Top clicked", "Middle clicked"}));
    log.clear();
    // Whatever stops the second hand-over has to be reset after the click. If it stayed set, this
    // tap would end at "Top clicked".
    Tap({50, 50});
    EXPECT_EQ(log, (Strings{"Top clicked", "Middle clicked"})) << "the next click passes on again";
}

TEST_F(PointerWidgetsTest, DragListenerSwallowsTheClickOfADrag)
{
    auto& object = Box("Object", {0, 0, 100, 100});
    auto& drag = DragEventListener::Get(object, {});
    auto note = [this](const char* kind) { return [this, kind](PointerEventData&) { log.push_back(kind); }; };
    drag.onBeginDrag = note("begin");
    drag.onDrag = note("drag");
    drag.onEndDrag = note("end");
    drag.onDrop = note("drop");
    drag.onClick = note("click");
    drag.onPointerDown = note("down");
    drag.onPointerUp = note("up");
    // The log shows "up" and then "end" with no "click" between them: the click arrives while the
    // drag is still marked as running and is dropped. The tap afterwards shows that the mark is
    // cleared.
    Stroke({50, 50}, {{80, 50}}); // the release's click comes before the end of the drag
    Tap({50, 50});
    EXPECT_EQ(log, (Strings{"down", "begin", "drag", "up", "end", "down", "up", "click"}));

    // A drop also ends the drag for the click that follows.
    log.clear();
    PointerEventData data(system);
    // The handlers are called by hand to fix the order. The first click falls inside the drag and
    // is swallowed; the one after the drop gets through, although no end of drag has been sent.
    drag.OnBeginDrag(data);
    drag.OnPointerClick(data);
    drag.OnDrop(data);
    drag.OnPointerClick(data);
    EXPECT_EQ(log, (Strings{"begin", "drop", "click"}));
}

TEST_F(PointerWidgetsTest, SwipeDirectionByAngleFromStraightUp)
{
    struct Case {
        const char* what;
        Vector2 d;
        Strings reported;
    };
    // The angle a grows counterclockwise from straight up, so left is 90 and right is -90. The
    // rows pin down the borders: 45 and 135 belong to left, -45 to up and -135 to down. The
    // reported y is turned round, with up as -1. At exactly 12 pixels the stroke still counts as a
    // click; at 13 it is a swipe.
    const Case cases[] = {
        {"exactly 12 px: nothing", {0, 12}, {"click"}},
        {"13 px up", {0, 13}, {"(0, -1)"}},
        {"a = 30: up", {-25, 43.30127f}, {"(0, -1)"}},
        {"a = 60: left", {-43.30127f, 25}, {"(-1, 0)"}},
        {"a = 45: left", {-50, 50}, {"(-1, 0)"}},
        {"a = -45: up", {50, 50}, {"(0, -1)"}},
        {"a = 135: left", {-50, -50}, {"(-1, 0)"}},
        {"a = -135: down", {50, -50}, {"(0, 1)"}},
        {"a = -90: right", {50, 0}, {"(1, 0)"}},
        {"a = -134: right", {50, -48.28f}, {"(1, 0)"}},
        {"straight down", {0, -50}, {"(0, 1)"}},
    };
    // One trigger serves all the rows, so a state left over from one stroke would spoil the next.
    // The stroke starts in the middle, which keeps the 50 pixel swipes inside the box and the
    // release over it.
    auto& object = Box("Pad", {0, 0, 500, 500});
    auto& trigger = object.AddComponent<DragDirEventTrigger>();
    trigger.onDrag = [this](Vector2Int d) { log.push_back("(" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")"); };
    trigger.onClick = [this] { log.push_back("click"); };
    for (const auto& c : cases) {
        log.clear();
        Stroke({250, 250}, {Vector2{250, 250} + c.d});
        EXPECT_EQ(log, c.reported) << c.what;
    }
}

TEST_F(PointerWidgetsTest, SwipeReportsOneDirectionPerPressAndSwallowsItsClick)
{
    auto& object = Box("Pad", {0, 0, 500, 500});
    auto& trigger = object.AddComponent<DragDirEventTrigger>();
    trigger.onDrag = [this](Vector2Int d) { log.push_back("dir " + std::to_string(d.x) + " " + std::to_string(d.y)); };
    trigger.onClick = [this] { log.push_back("click"); };
    // The first move is 50 pixels to the right and is reported. The second point lies 100 pixels
    // straight above the start and would count as up on its own, but this press has already had
    // its direction.
    Stroke({250, 250}, {{300, 250}, {250, 350}});
    EXPECT_EQ(log, (Strings{"dir 1 0"}));
    Tap({250, 250});
    EXPECT_EQ(log, (Strings{"dir 1 0", "click"})) << "the next press starts afresh";
}

TEST_F(PointerWidgetsTest, LongPressFiresOnceAfterTheThresholdUnlessCancelled)
{
    // Five frames are 0.625 s and six are 0.75 s, so a threshold of 0.7 s is passed at the sixth
    // frame after the press.
    clock->SetStep(0.125); // exact in binary: the threshold falls between two frames
    struct Case {
        const char* what;
        std::function<void()> during; // told in the frame after the press
        int fired;
    };
    // The mouse stays over the object when it is released; a touch leaves it as it lifts.
    const Case cases[] = {
        {"held still", [] {}, 1},
        {"released with a small delta: still armed", [] {
             InputSimulator::MouseMove({58, 50});
             InputSimulator::MouseUp(0);
         }, 1},
        {"released with a delta over 10 px: cancelled", [] {
             InputSimulator::MouseMove({61, 50});
             InputSimulator::MouseUp(0);
         }, 0},
        {"time scale 0: never", [] { Engine::Time::setTimeScale(0); }, 0},
    };
    for (const auto& c : cases) {
        auto& object = Box("Hold", {0, 0, 500, 500});
        auto& trigger = object.AddComponent<LongPressEventTrigger>();
        int fired = 0;
        // Stays at -1 unless the long press fires, so the frame is compared just in the rows that
        // expect it.
        int firedAtFrame = -1;
        trigger.onLongPress.AddListener([&] {
            ++fired;
            firedAtFrame = Engine::Time::frameCount();
        });
        InputSimulator::MouseMove({50, 50});
        InputSimulator::MouseDown(0);
        Frame();
        int pressFrame = Engine::Time::frameCount();
        c.during();
        // Ten frames are 1.25 s, well past the threshold. A second firing would show up in the
        // count.
        Frame(10);
        EXPECT_EQ(fired, c.fired) << c.what;
        if (c.fired) {
            EXPECT_EQ(firedAtFrame, pressFrame + 6) << c.what << ": the first frame more than 0.7 s after the press";
        }
        // Two rows release the button themselves, so it is let go here just when it is still down.
        // The time scale is put back as well, because it is global and would stop the following
        // rows.
        if (Engine::Input::InputState::GetMouseButton(0))
            InputSimulator::MouseUp(0);
        Engine::Time::setTimeScale(1);
        // Lets the release reach the object before the object is destroyed.
        Frame(2);
        SceneObject::DestroyImmediate(&object);
    }

    // A pointer leaving the object ends the press (a lifting touch leaves too); a direct click
    // does, before the long press fires.
    auto& object = Box("Hold", {0, 0, 500, 500});
    auto& trigger = object.AddComponent<LongPressEventTrigger>();
    int fired = 0;
    // The three ways of ending a press below share this counter, which must still be zero at the
    // end: leaving the object, a quick tap, and a click handler called while a touch is held.
    trigger.onLongPress.AddListener([&] { ++fired; });
    InputSimulator::MouseDown(0);
    Frame();
    InputSimulator::MouseMove({800, 50});
    Frame(10);
    InputSimulator::MouseUp(0);
    Tap({50, 50});
    Frame(10);
    InputSimulator::TouchDown(1, {50, 50});
    Frame();
    PointerEventData data(system);
    // Called directly while touch 1 stays down, so the click is the one thing that can have ended
    // the press.
    trigger.OnPointerClick(data);
    Frame(10);
    EXPECT_EQ(fired, 0);
}

TEST_F(PointerWidgetsTest, LongPressOrClickTimelinesWithTenthSecondFrames)
{
    // The mouse stays over the object, so a release is an up and a click. The input of a frame
    // comes before its Update, so the last Update that sees a press is the frame before its
    // release.
    struct Case {
        int heldFrames;
        Strings events;
    };
    // Held for n frames, the last Update sees a press that is n - 1 tenths of a second old. The
    // down is therefore missing at 0.1 s and present at 0.2 s, and the long press is missing at
    // 0.3 s and present at 0.4 s. Once the long press has fired, the release gives an up without a
    // click.
    const Case cases[] = {
        {1, {"up", "click"}},
        {2, {"up", "click"}},
        {3, {"down", "up", "click"}},
        {4, {"down", "up", "click"}},
        {5, {"down", "long", "up"}},
        {9, {"down", "long", "up"}},
    };
    auto& object = Box("Hold", {0, 0, 500, 500});
    auto& trigger = object.AddComponent<LongPressOrClickEventTrigger>();
    trigger.onDown.AddListener([this] { log.push_back("down"); });
    trigger.onLongPress.AddListener([this] { log.push_back("long"); });
    trigger.onUp.AddListener([this] { log.push_back("up"); });
    trigger.onClick.AddListener([this] { log.push_back("click"); });
    InputSimulator::MouseMove({50, 50});
    // Brings the mouse over the object before the first press, so the first row starts from the
    // same state as the later ones.
    Frame();
    for (const auto& c : cases) {
        log.clear();
        InputSimulator::MouseDown(0);
        Frame(c.heldFrames);
        InputSimulator::MouseUp(0);
        // More frames than the release needs, so that a down or a long press arriving late would
        // be caught in the log.
        Frame(3);
        EXPECT_EQ(log, c.events) << "held for " << c.heldFrames << " frames";
    }

    // A long first frame fires the long press and the delayed down together, long press first.
    log.clear();
    InputSimulator::MouseDown(0);
    Frame();
    // One frame of half a second passes both delays at once. The normal step is restored straight
    // after, because the rest of the test counts in tenths.
    clock->SetStep(0.5);
    Frame();
    clock->SetStep(Step);
    InputSimulator::MouseUp(0);
    Frame();
    EXPECT_EQ(log, (Strings{"long", "down", "up"}));

    // A touch leaves when it lifts (one more up); a pointer leaving the object ends the press
    // with an up and no long press, and its release is one more up.
    log.clear();
    Tap({50, 50});
    EXPECT_EQ(log, (Strings{"up", "click", "up"}));
    log.clear();
    InputSimulator::TouchDown(0, {50, 50});
    Frame();
    InputSimulator::TouchMove(0, {800, 50});
    // A whole second with the finger still down but outside the object. A press that had not been
    // ended would log a long press here.
    Frame(10);
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_EQ(log, (Strings{"up", "up"}));
}

TEST_F(PointerWidgetsTest, ButtonPressShowsThePressedLookWhileDownOrLatched)
{
    auto& object = Box("Button", {0, 0, 100, 100});
    auto& press = object.AddComponent<ButtonPress>();
    // Normal and Pressed are still unset, so press and release must cope with both being absent.
    Tap({50, 50}); // no looks set: nothing to show, nothing fails
    // The looks are small boxes in the corner, away from the touch at (50, 50), so the button
    // itself is hit whichever of them is shown.
    auto& normal = Box("Normal", {0, 0, 10, 10}, &object);
    auto& pressed = Box("Pressed", {0, 0, 10, 10}, &object);
    press.Normal = normal.GetComponent<Engine::UI::Image>();
    press.Pressed = pressed.GetComponent<Engine::UI::Image>();

    InputSimulator::TouchDown(0, {50, 50});
    Frame();
    EXPECT_FALSE(normal.activeSelf());
    EXPECT_TRUE(pressed.activeSelf());
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_TRUE(normal.activeSelf());
    EXPECT_FALSE(pressed.activeSelf());

    // The overload with an argument sets the latch and shows the look at once, without a pointer;
    // the one without an argument reads it. The tap that follows would normally bring back the
    // normal look on release, and the latch prevents that.
    press.IsPressed(true);
    EXPECT_TRUE(press.IsPressed());
    EXPECT_TRUE(pressed.activeSelf());
    Tap({50, 50});
    EXPECT_TRUE(pressed.activeSelf()) << "latched through down and up";
    EXPECT_FALSE(normal.activeSelf());
    press.IsPressed(false);
    EXPECT_TRUE(normal.activeSelf());
    EXPECT_FALSE(pressed.activeSelf());
}

TEST_F(PointerWidgetsTest, PolygonImageDrawsNothingAndIsHitOnlyInsideItsCollider)
{
    auto& plain = Box("Plain", {0, 0, 100, 100});
    std::vector<Engine::UI::UIVertex> vertices;
    // Fills the list with the four corners of an ordinary image. The same list goes to the polygon
    // image next, so finding it empty shows that the polygon image clears it and does not merely
    // add nothing.
    plain.GetComponent<Engine::UI::Image>()->OnPopulateMesh(vertices);
    EXPECT_EQ(vertices.size(), 4u);

    auto& object = Box("Polygon", {200, 200, 400, 400}, nullptr, false);
    auto& image = object.AddComponent<UIPolygonImage>();
    image.OnPopulateMesh(vertices);
    EXPECT_TRUE(vertices.empty());
    object.AddComponent<ClickRecorder>(log);
    Tap({300, 300});
    EXPECT_EQ(log, Strings{}) << "no collider: no hit area";

    // A triangle in the object's local space; the object sits at (200, 200) on the screen.
    auto& collider = object.AddComponent<Engine::Input::PolygonCollider2D>();
    // In local space the triangle holds the points with x + y up to 400. The tap at (300, 300) is
    // (100, 100) here, a sum of 200, and hits. The one at (500, 500) is (300, 300), a sum of 600,
    // and misses although it lies within the 400 x 400 rectangle.
    collider.points = {{0, 0}, {400, 0}, {0, 400}};
    Tap({300, 300}); // inside
    Tap({500, 500}); // inside the rectangle, outside the triangle
    EXPECT_EQ(log, (Strings{"down Polygon", "up Polygon", "click Polygon"}));
    // Removed so that it cannot take the taps meant for the second canvas.
    SceneObject::DestroyImmediate(&object);

    // Through a camera the screen point is turned into the camera's viewport units (0 to 1
    // across), and the collider is tested against that point as it stands in the world: here
    // the canvas and the image are at the world's origin.
    log.clear();
    auto& drawn = MakeCanvas("ByCamera", 1);
    drawn.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
    drawn.worldCamera = &SceneObject::Create("Camera").AddComponent<Engine::Camera>();
    drawn.transform().localPosition = {};
    auto& full = SceneObject::Create("Viewport", &drawn.gameObject());
    Engine::UI::RectTransform::Of(full).setSizeDelta({1080, 1920});
    full.AddComponent<UIPolygonImage>();
    // The points are in viewport units. The tap at (540, 960) becomes (0.5, 0.5) and lies inside;
    // (300, 300) becomes about (0.28, 0.16) and lies outside. Tested in pixels, a square this
    // small would be missed by both taps.
    full.AddComponent<Engine::Input::PolygonCollider2D>().points = {{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}, {0.4f, 0.6f}};
    full.AddComponent<ClickRecorder>(log);
    Tap({540, 960}); // the viewport's centre
    Tap({300, 300});
    EXPECT_EQ(log, (Strings{"down Viewport", "up Viewport", "click Viewport"}));
}
