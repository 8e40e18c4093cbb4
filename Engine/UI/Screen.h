#pragma once
// The display the device profile describes: its size in pixels, its orientation and the list of
// its cut-outs.
#include <optional>
#include <vector>

#include "Engine/Device.h"
#include "Engine/Math/Rect.h"

namespace Engine::UI {

enum class ScreenOrientation { Portrait, LandscapeLeft };

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width() { return Device::Profile().screenWidth; }
    static int height() { return Device::Profile().screenHeight; }
    // Portrait while the display is at least as tall as it is wide.
    static ScreenOrientation orientation()
    {
        return width() <= height() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    }
    // Rectangles in screen pixels from the lower-left corner; none when the system does not
    // report cut-outs.
    static const std::optional<std::vector<Rect>>& cutouts() { return Device::Profile().cutouts; }

    // How long the display stays lit without input: seconds, or a SleepTimeout value. The
    // device only records what it is told.
    static inline int sleepTimeout = SleepTimeout::SystemSetting;
};

} // namespace Engine::UI
