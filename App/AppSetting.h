#pragma once
// The app layer's settings, copied into Settings when the entry component wakes.
#include <string_view>

#include "Engine/Math/Math.h"

namespace ZarnApp {

class AppSetting {
public:
    static inline Engine::Vector2 ScreenMin{1080, 1920};
    static constexpr std::string_view BundleResDir = "Assets/GResources/Bundles/";
    // The mini-game host switch of the environment asset; false without the asset.
    static bool IsWX();

    // Design resolution, channel, the ahead-of-time assembly list and the manual-load folder
    // into Settings. Numbers and dates are always "en-US" here: the engine's own texts never
    // follow the host's locale, so there is no culture to set.
    static void Initialize();

private:
    static constexpr std::string_view ManualLoadScene = "Scene/ManualLoad/";
};

} // namespace ZarnApp
