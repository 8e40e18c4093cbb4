// The polled input state, the simulator that feeds it, and the frame's input phase.
#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Engine/Input/EventSystem.h"
#include "Engine/Input/InputSimulator.h"
#include "Engine/Input/InputState.h"
#include "Engine/Input/Internal/InputFrame.h"
#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/ModuleStates.h"

namespace Engine::Input {
namespace {

// What one simulator call asks for, until a frame applies it.
struct TouchChange {
    enum Kind { Down, Move, Up, Cancel } kind;
    int fingerId;
    Vector2 position;
};
struct MouseMoveChange {
    Vector2 position;
};
struct ButtonChange {
    int button;
    bool down;
};
struct ScrollChange {
    Vector2 delta;
};
struct KeyChange {
    KeyCode key;
    bool down;
};
using Change = std::variant<TouchChange, MouseMoveChange, ButtonChange, ScrollChange, KeyChange>;

struct State {
    // The polled state of this frame.
    std::vector<Touch> touches;
    Vector2 mousePosition;
    Vector2 scroll;
    std::array<bool, MouseButtonCount> held{}, down{}, up{};
    std::set<KeyCode> keys, keysDown, keysUp;
    bool mousePresent = false;

    // Given to the simulator and not yet applied, and the device as those calls leave it (to
    // check each call against).
    std::vector<Change> queue;
    std::set<int> fingersGiven;
    std::array<bool, MouseButtonCount> heldGiven{};
    std::set<KeyCode> keysGiven;
};

State& S() { return ModuleStates::I().Get<State>(); }

// Hooked with the first event system, collider or simulated input.
struct InputPump {
    Connection hook;
};

Touch* FindTouch(int fingerId)
{
    for (Touch& t : S().touches)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

bool ValidButton(int button) { return button >= 0 && button < MouseButtonCount; }

// Applies the queued changes in order, up to the first one that would change the down state
// of a finger, button or key a second time in this frame.
void ApplyQueue()
{
    State& s = S();
    std::set<int> touchesChanged;
    std::set<int> buttonsChanged;
    std::set<KeyCode> keysChanged;
    size_t applied = 0;
    for (; applied < s.queue.size(); ++applied) {
        const Change& change = s.queue[applied];
        if (auto* t = std::get_if<TouchChange>(&change)) {
            bool downState = t->kind != TouchChange::Move;
            if (downState && !touchesChanged.insert(t->fingerId).second)
                break;
            Touch* touch = FindTouch(t->fingerId);
            switch (t->kind) {
            case TouchChange::Down:
                s.touches.push_back({t->fingerId, t->position, {}, TouchPhase::Began});
                break;
            case TouchChange::Move:
                if (touch->phase != TouchPhase::Began) {
                    touch->deltaPosition = touch->deltaPosition + (t->position - touch->position);
                    touch->phase = TouchPhase::Moved;
                }
                touch->position = t->position;
                break;
            case TouchChange::Up:
                touch->phase = TouchPhase::Ended;
                break;
            case TouchChange::Cancel:
                touch->phase = TouchPhase::Canceled;
                break;
            }
        } else if (auto* m = std::get_if<MouseMoveChange>(&change)) {
            s.mousePosition = m->position;
        } else if (auto* b = std::get_if<ButtonChange>(&change)) {
            if (!buttonsChanged.insert(b->button).second)
                break;
            s.held[b->button] = b->down;
            (b->down ? s.down : s.up)[b->button] = true;
        } else if (auto* w = std::get_if<ScrollChange>(&change)) {
            s.scroll = s.scroll + w->delta;
        } else if (auto* k = std::get_if<KeyChange>(&change)) {
            if (!keysChanged.insert(k->key).second)
                break;
            if (k->down) {
                s.keys.insert(k->key);
                s.keysDown.insert(k->key);
            } else {
                s.keys.erase(k->key);
                s.keysUp.insert(k->key);
            }
        }
    }
    s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

void BeginInputFrame()
{
    State& s = S();
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.down = {};
    s.up = {};
    s.scroll = {};
    s.keysDown.clear();
    s.keysUp.clear();
    ApplyQueue();
}

void Queue(Change change)
{
    Internal::EnsureInputPump();
    S().queue.push_back(change);
}

[[noreturn]] void Refuse(const std::string& what) { throw std::logic_error("Input simulator: " + what); }

void CheckButton(int button)
{
    if (!ValidButton(button))
        Refuse("no mouse button " + std::to_string(button));
}

} // namespace

namespace Internal {

void EnsureInputPump()
{
    auto& pump = ModuleStates::I().Get<InputPump>();
    if (pump.hook.connected())
        return;
    pump.hook = FrameHooks::I().Add(FramePhase::Input, [] {
        BeginInputFrame();
        EventSystem::ProcessCurrent();
        ProcessColliderPresses();
    });
}

} // namespace Internal

int InputState::touchCount() { return static_cast<int>(S().touches.size()); }
const std::vector<Touch>& InputState::touches() { return S().touches; }

const Touch& InputState::GetTouch(int index)
{
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("No touch " + std::to_string(index) + " (" + std::to_string(touchCount()) + " down)");
    return S().touches[static_cast<size_t>(index)];
}

bool InputState::mousePresent() { return S().mousePresent; }
Vector2 InputState::mousePosition() { return S().mousePosition; }
Vector2 InputState::mouseScrollDelta() { return S().scroll; }
bool InputState::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool InputState::GetMouseButtonDown(int button) { return ValidButton(button) && S().down[button]; }
bool InputState::GetMouseButtonUp(int button) { return ValidButton(button) && S().up[button]; }
bool InputState::GetKey(KeyCode key) { return S().keys.contains(key); }
bool InputState::GetKeyDown(KeyCode key) { return S().keysDown.contains(key); }
bool InputState::GetKeyUp(KeyCode key) { return S().keysUp.contains(key); }

void InputSimulator::TouchDown(int fingerId, Vector2 position)
{
    if (!S().fingersGiven.insert(fingerId).second)
        Refuse("finger " + std::to_string(fingerId) + " is already down");
    Queue(TouchChange{TouchChange::Down, fingerId, position});
}

void InputSimulator::TouchMove(int fingerId, Vector2 position)
{
    if (!S().fingersGiven.contains(fingerId))
        Refuse("finger " + std::to_string(fingerId) + " is not down");
    Queue(TouchChange{TouchChange::Move, fingerId, position});
}

void InputSimulator::TouchUp(int fingerId)
{
    if (!S().fingersGiven.erase(fingerId))
        Refuse("finger " + std::to_string(fingerId) + " is not down");
    Queue(TouchChange{TouchChange::Up, fingerId, {}});
}

void InputSimulator::TouchCancel(int fingerId)
{
    if (!S().fingersGiven.erase(fingerId))
        Refuse("finger " + std::to_string(fingerId) + " is not down");
    Queue(TouchChange{TouchChange::Cancel, fingerId, {}});
}

void InputSimulator::MouseMove(Vector2 position)
{
    S().mousePresent = true;
    Queue(MouseMoveChange{position});
}

void InputSimulator::MouseDown(int button)
{
    CheckButton(button);
    if (S().heldGiven[button])
        Refuse("mouse button " + std::to_string(button) + " is already down");
    S().heldGiven[button] = true;
    S().mousePresent = true;
    Queue(ButtonChange{button, true});
}

void InputSimulator::MouseUp(int button)
{
    CheckButton(button);
    if (!S().heldGiven[button])
        Refuse("mouse button " + std::to_string(button) + " is not down");
    S().heldGiven[button] = false;
    Queue(ButtonChange{button, false});
}

void InputSimulator::Scroll(Vector2 delta)
{
    S().mousePresent = true;
    Queue(ScrollChange{delta});
}

void InputSimulator::KeyDown(KeyCode key)
{
    if (!S().keysGiven.insert(key).second)
        Refuse("the key is already down");
    Queue(KeyChange{key, true});
}

void InputSimulator::KeyUp(KeyCode key)
{
    if (!S().keysGiven.erase(key))
        Refuse("the key is not down");
    Queue(KeyChange{key, false});
}

void InputSimulator::ResetForTests() { S() = State{}; }

} // namespace Engine::Input
