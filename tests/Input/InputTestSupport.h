#pragma once
// Shared fixture of the input tests: a fixed 0.1 s clock, a fresh scene with an event system and
// an input module, a 1080 x 1920 screen with one root canvas drawn over it at scale 1 (so canvas
// units are screen pixels until a test scales it), helpers that place UI boxes in screen pixels,
// and recorders that log the events their objects receive.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Input/EventHandlers.h"
#include "Engine/Input/EventSystem.h"
#include "Engine/Input/InputModule.h"
#include "Engine/Input/InputSimulator.h"
#include "Engine/Math/Rect.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"

namespace InputTests {

using Engine::Rect;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Input::InputSimulator;
using Engine::Input::PointerEventData;

inline constexpr double Step = 0.1;

// Appends "<kind> <object>" for each event of the kinds it handles.
class Recorder {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(&log) {}
    void Note(const char* kind, const Engine::Component& c) const { log_->push_back(std::string(kind) + " " + c.gameObject().name()); }

private:
    std::vector<std::string>* log_;
};

// Down, up and click.
class ClickRecorder : public Engine::Component,
                      public Engine::Input::IPointerDownHandler,
                      public Engine::Input::IPointerUpHandler,
                      public Engine::Input::IPointerClickHandler {
public:
    explicit ClickRecorder(std::vector<std::string>& log) : r_(log) {}
    void OnPointerDown(PointerEventData&) override { r_.Note("down", *this); }
    void OnPointerUp(PointerEventData&) override { r_.Note("up", *this); }
    void OnPointerClick(PointerEventData& e) override
    {
        r_.Note("click", *this);
        lastClick = e.button;
    }
    Engine::Input::InputButton lastClick = Engine::Input::InputButton::Left;

private:
    Recorder r_;
};

// The drag kinds and drop.
class DragRecorder : public Engine::Component,
                     public Engine::Input::IInitializePotentialDragHandler,
                     public Engine::Input::IBeginDragHandler,
                     public Engine::Input::IDragHandler,
                     public Engine::Input::IEndDragHandler,
                     public Engine::Input::IDropHandler {
public:
    explicit DragRecorder(std::vector<std::string>& log) : r_(log) {}
    void OnInitializePotentialDrag(PointerEventData&) override { r_.Note("initdrag", *this); }
    void OnBeginDrag(PointerEventData&) override { r_.Note("begindrag", *this); }
    void OnDrag(PointerEventData&) override { r_.Note("drag", *this); }
    void OnEndDrag(PointerEventData&) override { r_.Note("enddrag", *this); }
    void OnDrop(PointerEventData&) override { r_.Note("drop", *this); }

private:
    Recorder r_;
};

// Enter, exit and scroll.
class HoverRecorder : public Engine::Component,
                      public Engine::Input::IPointerEnterHandler,
                      public Engine::Input::IPointerExitHandler,
                      public Engine::Input::IScrollHandler {
public:
    explicit HoverRecorder(std::vector<std::string>& log) : r_(log) {}
    void OnPointerEnter(PointerEventData&) override { r_.Note("enter", *this); }
    void OnPointerExit(PointerEventData&) override { r_.Note("exit", *this); }
    void OnScroll(PointerEventData&) override { r_.Note("scroll", *this); }

private:
    Recorder r_;
};

// Public, so that the cases of a table can build their scenes through the fixture.
class InputTest : public ::testing::Test {
public:
    void SetUp() override
    {
        clock = std::make_shared<Engine::FixedStepClock>(Step);
        Engine::Services::Restart();
        Engine::Time::SetClock(clock);
        auto profile = Engine::Device::Profile();
        profile.preferencesFile.clear();
        profile.screenWidth = 1080;
        profile.screenHeight = 1920;
        Engine::Device::SetProfile(profile);
        Engine::Tweens::KillAll();

        auto& events = SceneObject::Create("EventSystem");
        system = &events.AddComponent<Engine::Input::EventSystem>();
        module = &events.AddComponent<Engine::Input::InputModule>();
        canvas = &MakeCanvas("Canvas", 0);
        Engine::Runtime::I().Step(); // frame 0 at time 0
    }

    void TearDown() override
    {
        Engine::Time::setTimeScale(1);
        Engine::Tweens::KillAll();
        Engine::Services::Restart();
    }

    static void Frame(int n = 1) { Engine::Runtime::I().RunFrames(n); }

    // A root canvas over the screen with a raycaster.
    static Engine::UI::Canvas& MakeCanvas(const std::string& name, int sortingOrder)
    {
        auto& object = SceneObject::Create(name);
        auto& c = object.AddComponent<Engine::UI::Canvas>();
        c.sortingOrder = sortingOrder;
        object.AddComponent<Engine::UI::GraphicRaycaster>();
        c.UpdateCanvas();
        return c;
    }

    // A UI element over the screen rectangle (pixels, from the lower-left corner), under the
    // parent (the canvas when none is given), with an image that raycasts unless told not to.
    SceneObject& Box(const std::string& name, Rect screen, SceneObject* parent = nullptr, bool image = true)
    {
        auto& object = SceneObject::Create(name, parent ? parent : &canvas->gameObject());
        auto& rt = Engine::UI::RectTransform::Of(object);
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({0, 0});
        rt.setPivot({0, 0});
        rt.setSizeDelta(screen.size());
        rt.setPosition({screen.x, screen.y, 0});
        if (image)
            object.AddComponent<Engine::UI::Image>();
        return object;
    }

    // A touch that presses, then lifts in the next frame.
    static void Tap(Vector2 at, int finger = 0) { Stroke(at, {}, true, finger); }

    // Finger 0 presses at `from` and moves to each point in the frames after, one a frame;
    // with lift it leaves the screen in the frame after the last.
    static void Stroke(Vector2 from, std::initializer_list<Vector2> through, bool lift = true, int finger = 0)
    {
        InputSimulator::TouchDown(finger, from);
        Frame();
        for (Vector2 p : through) {
            InputSimulator::TouchMove(finger, p);
            Frame();
        }
        if (lift) {
            InputSimulator::TouchUp(finger);
            Frame();
        }
    }

    std::shared_ptr<Engine::FixedStepClock> clock;
    Engine::Input::EventSystem* system = nullptr;
    Engine::Input::InputModule* module = nullptr;
    Engine::UI::Canvas* canvas = nullptr;
    std::vector<std::string> log;
};

} // namespace InputTests
