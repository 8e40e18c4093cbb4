// The event system: raycast order and filters, the input module's routing for touches and the
// mouse, selection and navigation, and the button's click through it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Input/ExecuteEvents.h"
#include "Engine/Input/InputState.h"
#include "Engine/Input/Raycaster.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/Text.h"
#include "InputTestSupport.h"

using namespace InputTests;
using Engine::Input::AxisEventData;
using Engine::Input::BaseEventData;
using Engine::Input::InputButton;
using Engine::Input::KeyCode;
using Engine::Input::MoveDirection;
using Engine::Input::RaycastResult;
using Strings = std::vector<std::string>;

namespace {

// Sends simulated touches, mouse and key input through the event system, one 0.1 s frame at a
// time, and compares what the handlers noted with an exact ordered list. Recorders on different
// objects append to the one log of the fixture, so the lists check the order between objects as
// well as the events themselves. Simulated input reaches the handlers when a frame runs, so a test
// tells the simulator first, calls Frame and then looks at the log. Raycasts and selection changes
// are direct calls that act at once and need no frame.
class EventSystemTest : public InputTest {
protected:
    // Queries the event system directly, so it sees the scene as it stands right after a change,
    // with no frame between. The names keep the order of the hits, and a point over nothing gives
    // an empty list.
    Strings HitsAt(Vector2 at)
    {
        PointerEventData data(system);
        data.position = at;
        std::vector<RaycastResult> hits;
        system->RaycastAll(data, hits);
        Strings names;
        for (const auto& h : hits)
            names.push_back(h.gameObject->name());
        return names;
    }
};

// Turns down every point left of x = 50 on screen.
class LeftHalfFilter : public Engine::Component, public Engine::Input::IRaycastFilter {
public:
    // The bound is inclusive: 40 is refused, while 50 and 60 pass.
    bool IsRaycastLocationValid(Vector2 p, const Engine::Camera*) override { return p.x >= 50; }
};

// Notes the selection events in the shared log and keeps the move directions apart, because a
// "move" entry says which object was told but not which way.
class SelectRecorder : public Engine::Component,
                       public Engine::Input::ISelectHandler,
                       public Engine::Input::IDeselectHandler,
                       public Engine::Input::IUpdateSelectedHandler,
                       public Engine::Input::IMoveHandler {
public:
    // The recorder keeps a pointer to this log, so the log has to outlive the component.
    explicit SelectRecorder(Strings& log) : r_(log) {}
    void OnSelect(BaseEventData&) override { r_.Note("select", *this); }
    void OnDeselect(BaseEventData&) override { r_.Note("deselect", *this); }
    void OnUpdateSelected(BaseEventData&) override { r_.Note("update", *this); }
    void OnMove(AxisEventData& e) override
    {
        r_.Note("move", *this);
        moves.push_back(e.moveDir);
    }
    // One entry for each "move" noted, in the order of arrival.
    std::vector<MoveDirection> moves;

private:
    Recorder r_;
};

} // namespace

TEST_F(EventSystemTest, HitsComeTopmostFirstBySortingOrderThenDepth)
{
    // All three boxes share the canvas of order 0. A child lies over its parent and a later
    // sibling over the earlier one with its children, which gives Back, BackChild, Front from the
    // bottom up.
    auto& back = Box("Back", {0, 0, 100, 100});
    Box("BackChild", {0, 0, 100, 100}, &back);
    Box("Front", {0, 0, 100, 100});
    // The higher sorting order decides before depth is looked at, so an image here comes ahead of
    // everything on the canvas of order 0.
    auto& overlay = MakeCanvas("Overlay", 1);
    auto& top = SceneObject::Create("Top", &overlay.gameObject());
    auto& rt = Engine::UI::RectTransform::Of(top);
    // Covers -100 to 200 on both axes. It is therefore still hit at (100, 50), where the other
    // boxes have ended, and no longer at (500, 500).
    rt.setSizeDelta({300, 300}); // centred at (50, 50)
    rt.setPosition({50, 50, 0});
    top.AddComponent<Engine::UI::Image>();
    EXPECT_EQ(HitsAt({50, 50}), (Strings{"Top", "Front", "BackChild", "Back"}));
    EXPECT_EQ(HitsAt({99.5f, 0}), (Strings{"Top", "Front", "BackChild", "Back"})) << "left and bottom edges inside";
    EXPECT_EQ(HitsAt({100, 50}), (Strings{"Top"})) << "right edge outside";
    EXPECT_EQ(HitsAt({500, 500}), (Strings{}));
}

// Each case builds a fresh holder and target, changes one thing and asks about one point. The
// filter cases use x = 40, which LeftHalfFilter refuses, or x = 60, which it accepts; both lie
// inside the target.
TEST_F(EventSystemTest, OnlyRaycastTargetsThatNoFilterOrGroupTurnsDownAreHit)
{
    struct Case {
        const char* what;
        // Receives the target; a case that needs the holder reaches it through parent().
        std::function<void(SceneObject&)> change;
        Vector2 at;
        bool hit;
    };
    const Case cases[] = {
        {"a plain image", [](SceneObject&) {}, {60, 60}, true},
        {"not a raycast target", [](SceneObject& o) { o.GetComponent<Engine::UI::Image>()->raycastTarget = false; }, {60, 60}, false},
        {"image disabled", [](SceneObject& o) { o.GetComponent<Engine::UI::Image>()->setEnabled(false); }, {60, 60}, false},
        {"object inactive", [](SceneObject& o) { o.SetActive(false); }, {60, 60}, false},
        {"filter on the object turns the point down", [](SceneObject& o) { o.AddComponent<LeftHalfFilter>(); }, {40, 60}, false},
        {"filter on the object lets the point through", [](SceneObject& o) { o.AddComponent<LeftHalfFilter>(); }, {60, 60}, true},
        {"filter on the parent counts", [](SceneObject& o) { o.parent()->AddComponent<LeftHalfFilter>(); }, {40, 60}, false},
        {"disabled filter does not count", [](SceneObject& o) {
             // The same point as in the enabled case, so the different result comes from the
             // disabled state alone.
             o.AddComponent<LeftHalfFilter>().setEnabled(false);
         }, {40, 60}, true},
        {"group above that does not block", [](SceneObject& o) {
             o.parent()->AddComponent<Engine::UI::CanvasGroup>().blocksRaycasts = false;
         }, {60, 60}, false},
        {"group that ignores its parents shields from the one above", [](SceneObject& o) {
             // The same blocking setup as in the case before. The target's own group keeps its
             // default blocksRaycasts and cuts off the one above, so the target is hit again.
             o.parent()->AddComponent<Engine::UI::CanvasGroup>().blocksRaycasts = false;
             o.AddComponent<Engine::UI::CanvasGroup>().ignoreParentGroups = true;
         }, {60, 60}, true},
    };
    for (const auto& c : cases) {
        // Without an image the holder cannot be hit itself, so a filter or group on it shows only
        // through its effect on the target.
        auto& holder = Box("Holder", {0, 0, 200, 200}, nullptr, false);
        auto& target = Box("Target", {0, 0, 100, 100}, &holder);
        c.change(target);
        EXPECT_EQ(HitsAt(c.at), c.hit ? Strings{"Target"} : Strings{}) << c.what;
        // Takes the target along with it. Left alive, it would put a second "Target" under the
        // point of the next case.
        SceneObject::DestroyImmediate(&holder);
    }
}

TEST_F(EventSystemTest, TextsAndNestedCanvasesAreHitByTheirOwnRaycaster)
{
    auto& label = SceneObject::Create("Label", &canvas->gameObject());
    Engine::UI::RectTransform::Of(label).setPosition({50, 50, 0});
    label.AddComponent<Engine::UI::Text>();
    auto& nested = SceneObject::Create("Nested", &canvas->gameObject());
    // The canvas component makes this object the owner of the images below it. The raycaster of
    // the root canvas then no longer reports InNested, and the label alone is hit.
    nested.AddComponent<Engine::UI::Canvas>();
    Box("InNested", {0, 0, 100, 100}, &nested);
    EXPECT_EQ(HitsAt({50, 50}), (Strings{"Label"})) << "the nested canvas has no raycaster";
    // Now InNested is found too, and comes before the label because its canvas is the later
    // sibling.
    nested.AddComponent<Engine::UI::GraphicRaycaster>();
    EXPECT_EQ(HitsAt({50, 50}), (Strings{"InNested", "Label"}));
}

TEST_F(EventSystemTest, TouchRoutingFromPressToExit)
{
    struct Case {
        const char* what;
        std::function<void()> gesture; // finger 0, over Target unless it says so
        Strings events;
    };
    // The drag threshold is 10 pixels, inclusive: a move from (50, 50) to (59, 50) still counts as
    // a tap, while (50, 60) begins a drag and sends the first "drag" in the same frame. Hover is
    // updated before the drag, so "exit Target" and "enter Other" precede "begindrag Target". At
    // the release "up" comes first, then either the click or the drop, never both, and "enddrag"
    // after that; the touch leaves what it hovers last.
    const Case cases[] = {
        {"a tap", [] { Tap({50, 50}); },
         {"enter Target", "down Target", "initdrag Target", "up Target", "click Target", "exit Target"}},
        {"a move below the drag threshold still clicks", [] { Stroke({50, 50}, {{59, 50}}); },
         {"enter Target", "down Target", "initdrag Target", "up Target", "click Target", "exit Target"}},
        {"a drag of the threshold begins at once; the same object took the press, so it clicks", [] { Stroke({50, 50}, {{50, 60}, {50, 70}}); },
         {"enter Target", "down Target", "initdrag Target", "begindrag Target", "drag Target", "drag Target", "up Target",
          "click Target", "enddrag Target", "exit Target"}},
        {"a drag released over another object drops there", [] { Stroke({50, 50}, {{250, 50}}); },
         {"enter Target", "down Target", "initdrag Target", "exit Target", "enter Other", "begindrag Target", "drag Target",
          "up Target", "drop Other", "enddrag Target", "exit Other"}},
        {"a press outside everything", [] { Tap({500, 500}); }, {}},
    };
    for (const auto& c : cases) {
        auto& target = Box("Target", {0, 0, 100, 100});
        target.AddComponent<HoverRecorder>(log);
        target.AddComponent<ClickRecorder>(log);
        target.AddComponent<DragRecorder>(log);
        auto& other = Box("Other", {200, 0, 100, 100});
        other.AddComponent<HoverRecorder>(log);
        // With no click recorder on Other, it can log only hover and drag kinds; the "drop" shows
        // that the release looks for a handler under the finger, not on the dragged object.
        other.AddComponent<DragRecorder>(log);
        // The log belongs to the fixture and outlives a case, so the entries of the previous one
        // have to go before the gesture.
        log.clear();
        c.gesture();
        EXPECT_EQ(log, c.events) << c.what;
        SceneObject::DestroyImmediate(&target);
        SceneObject::DestroyImmediate(&other);
    }
}

// Item takes the press but handles no drag, so the potential drag goes up to List. The 30-pixel
// move passes the threshold, and as the dragged object differs from the pressed one, Item gets its
// "up" at once, between "begindrag" and "drag", and no click later. The release over Item then
// drops on List, the nearest handler above.
TEST_F(EventSystemTest, DragThatBeginsOnAParentTakesThePressFromTheChild)
{
    auto& list = Box("List", {0, 0, 300, 300});
    list.AddComponent<DragRecorder>(log);
    auto& item = Box("Item", {0, 0, 100, 100}, &list);
    item.AddComponent<ClickRecorder>(log);
    Stroke({50, 50}, {{50, 80}});
    EXPECT_EQ(log, (Strings{"down Item", "initdrag List", "begindrag List", "up Item", "drag List", "drop List",
                            "enddrag List"}));
}

TEST_F(EventSystemTest, PressGoesToTheFirstHandlerAboveAndTheClickNeedsTheSameOneUnderTheRelease)
{
    // Panel has no image, so it is never hit itself; presses reach it by climbing from Left or
    // Right, which have images but no handlers.
    auto& panel = Box("Panel", {0, 0, 300, 100}, nullptr, false);
    panel.AddComponent<ClickRecorder>(log);
    Box("Left", {0, 0, 100, 100}, &panel);
    Box("Right", {200, 0, 100, 100}, &panel);
    auto& elsewhere = Box("Elsewhere", {500, 0, 100, 100});
    elsewhere.AddComponent<ClickRecorder>(log);

    Tap({50, 50});
    InputSimulator::TouchDown(0, {50, 50});
    Frame();
    // Move and lift are told before one frame, so the touch ends at the new point within it.
    // Nothing here handles drags, so the 200-pixel move begins none and the press stays with
    // Panel.
    InputSimulator::TouchMove(0, {250, 50}); // onto a sibling under the same handler: still a click
    InputSimulator::TouchUp(0);
    Frame();
    InputSimulator::TouchDown(0, {50, 50});
    Frame();
    // Panel still gets its "up", since that goes to whoever took the press. Elsewhere took no
    // press, so it hears nothing.
    InputSimulator::TouchMove(0, {550, 50}); // released over another handler: no click anywhere
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_EQ(log, (Strings{"down Panel", "up Panel", "click Panel", "down Panel", "up Panel", "click Panel", "down Panel",
                            "up Panel"}));
}

TEST_F(EventSystemTest, EveryTouchIsItsOwnPointer)
{
    auto& a = Box("A", {0, 0, 100, 100});
    a.AddComponent<ClickRecorder>(log);
    auto& b = Box("B", {200, 0, 100, 100});
    b.AddComponent<ClickRecorder>(log);
    InputSimulator::TouchDown(0, {50, 50});
    Frame();
    // The second finger lands while the first is still down, so both presses have to be kept side
    // by side.
    InputSimulator::TouchDown(1, {250, 50});
    Frame();
    EXPECT_NE(module->GetPointerData(0), nullptr);
    EXPECT_EQ(module->GetPointerData(1)->pointerPress, &b);
    // Lifting the first finger must leave the press of the second alone; B still gets its "up" and
    // "click" a frame later.
    InputSimulator::TouchUp(0);
    Frame();
    EXPECT_EQ(module->GetPointerData(0), nullptr) << "a touch's data ends with it";
    InputSimulator::TouchUp(1);
    Frame();
    EXPECT_EQ(log, (Strings{"down A", "down B", "up A", "click A", "up B", "click B"}));
}

TEST_F(EventSystemTest, MouseHoversClicksWithEachButtonAndScrollsWithTheWheel)
{
    auto& panel = Box("Panel", {0, 0, 300, 100});
    panel.AddComponent<HoverRecorder>(log);
    auto& left = Box("Left", {0, 0, 100, 100}, &panel);
    left.AddComponent<HoverRecorder>(log);
    auto& clicks = left.AddComponent<ClickRecorder>(log);
    // Has no recorder, so entering it leaves no entry; it is there to be a sibling that also lies
    // under Panel.
    Box("Right", {200, 0, 100, 100}, &panel);

    InputSimulator::MouseMove({50, 50});
    Frame();
    // Entering a child enters its parents as well, the innermost object first.
    EXPECT_EQ(log, (Strings{"enter Left", "enter Panel"}));
    EXPECT_TRUE(system->IsPointerOverGameObject());
    log.clear();

    InputSimulator::MouseDown(1);
    Frame();
    InputSimulator::MouseUp(1);
    Frame();
    EXPECT_EQ(log, (Strings{"down Left", "up Left", "click Left"})) << "the mouse stays: no exit at the release";
    // The recorder starts with Left as its value, so this holds only if the click really carried
    // the button.
    EXPECT_EQ(clicks.lastClick, InputButton::Right);
    log.clear();

    InputSimulator::Scroll({0, 2});
    Frame();
    // Panel handles scrolling too but gets nothing: the event stops at the first handler found
    // upwards from the object under the pointer.
    EXPECT_EQ(log, (Strings{"scroll Left"}));
    log.clear();

    InputSimulator::MouseMove({250, 50}); // to a sibling: Panel stays entered
    Frame();
    InputSimulator::MouseMove({600, 50});
    Frame();
    EXPECT_EQ(log, (Strings{"exit Left", "exit Panel"}));
    EXPECT_FALSE(system->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, ButtonClicksThroughTheEventSystemWhileInteractable)
{
    auto& object = Box("Button", {0, 0, 100, 100});
    auto& button = object.AddComponent<Engine::UI::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    button.interactable = false;
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    // Made interactable again, so that the refusal below can come only from the button used.
    button.interactable = true;
    InputSimulator::MouseMove({50, 50});
    InputSimulator::MouseDown(1);
    Frame();
    InputSimulator::MouseUp(1);
    Frame();
    EXPECT_EQ(clicks, 1) << "the secondary button does not press it";
}

TEST_F(EventSystemTest, SelectionSendsSelectDeselectUpdatesAndMoves)
{
    auto& a = Box("A", {0, 0, 100, 100});
    auto& sa = a.AddComponent<SelectRecorder>(log);
    auto& b = Box("B", {200, 0, 100, 100});
    b.AddComponent<SelectRecorder>(log);
    // Sends "select A" at once; the "update A" comes from the frame after it.
    system->SetSelectedGameObject(&a);
    Frame();
    // No frame follows, yet both entries are there: the old object is deselected before the new
    // one is selected, inside the call.
    system->SetSelectedGameObject(&b);
    EXPECT_EQ(log, (Strings{"select A", "update A", "deselect A", "select B"}));
    log.clear();

    system->SetSelectedGameObject(&a);
    log.clear();
    // Two different keys can go down in the same frame, and each sends a move of its own after the
    // frame's update.
    InputSimulator::KeyDown(KeyCode::LeftArrow);
    InputSimulator::KeyDown(KeyCode::UpArrow);
    Frame();
    EXPECT_EQ(log, (Strings{"update A", "move A", "move A"}));
    EXPECT_EQ(sa.moves, (std::vector<MoveDirection>{MoveDirection::Left, MoveDirection::Up}));
    log.clear();

    // A press on another object that does not take selections clears it.
    Box("Plain", {500, 0, 100, 100});
    InputSimulator::TouchDown(0, {550, 50});
    Frame();
    // The selected object is updated before the press is handled, so A gets one more "update" in
    // the frame that deselects it. Both arrow keys are still held, yet no further "move" arrives
    // in this frame.
    EXPECT_EQ(log, (Strings{"update A", "deselect A"}));
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, SelectionChangeWhileOneIsBeingMadeIsRefused)
{
    struct Reselecting : Engine::Component, Engine::Input::ISelectHandler {
        Engine::Input::EventSystem* system = nullptr;
        SceneObject* other = nullptr;
        // Runs inside the outer SetSelectedGameObject call, which is the moment at which another
        // change has to be refused.
        void OnSelect(BaseEventData&) override { system->SetSelectedGameObject(other); }
    };
    auto& a = Box("A", {0, 0, 100, 100});
    auto& b = Box("B", {200, 0, 100, 100});
    auto& r = a.AddComponent<Reselecting>();
    // Both pointers have to be set before A is selected, because OnSelect uses them during that
    // call.
    r.system = system;
    r.other = &b;
    Engine::LogCapture capture;
    system->SetSelectedGameObject(&a);
    EXPECT_EQ(system->currentSelectedGameObject(), &a);
    // The refused call logs one error and leaves the outer selection in force, so A stays selected
    // instead of B.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
}

TEST_F(EventSystemTest, HandlerThatThrowsIsLoggedAndTheOthersStillRun)
{
    struct Throwing : Engine::Component, Engine::Input::IPointerClickHandler {
        void OnPointerClick(PointerEventData&) override { throw std::runtime_error("click failed"); }
    };
    auto& target = Box("Target", {0, 0, 100, 100});
    // Sits on the same object as the recorder, so one click has to reach both, and the exception
    // of one must not end the delivery to the other.
    target.AddComponent<Throwing>();
    target.AddComponent<ClickRecorder>(log);
    Engine::LogCapture capture;
    Tap({50, 50});
    EXPECT_EQ(log, (Strings{"down Target", "up Target", "click Target"}));
    // The text of the exception ends up in the log, and nothing is thrown out of the frame.
    EXPECT_TRUE(capture.Contains("click failed"));
}
