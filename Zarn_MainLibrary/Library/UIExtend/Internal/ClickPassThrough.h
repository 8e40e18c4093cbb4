#pragma once
// Clicks passed on to the objects beneath the one clicked. A click that arrives by being passed
// on is not passed on again: two overlapping listeners that both pass clicks on would otherwise
// hand one click back and forth without end.
#include <vector>

#include "Engine/Input/EventData.h"
#include "Engine/Input/EventSystem.h"

namespace UIExtendInternal {

class ClickPassThrough {
public:
    // True while a passed-on click is being delivered.
    static bool InProgress() { return depth_ > 0; }

    // The event system's hits under the click, topmost first; none without an event system.
    static std::vector<Engine::Input::RaycastResult> HitsUnder(Engine::Input::PointerEventData& eventData)
    {
        std::vector<Engine::Input::RaycastResult> hits;
        if (auto system = Engine::Input::EventSystem::current())
            system->RaycastAll(eventData, hits);
        return hits;
    }

    // Marks the deliveries made while it lives as passed-on clicks.
    class Scope {
    public:
        Scope() { ++depth_; }
        ~Scope() { --depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline int depth_ = 0;
};

} // namespace UIExtendInternal
