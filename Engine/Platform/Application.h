#pragma once
// What the running application knows about itself and its device, read from the device profile.
#include <string>
#include <string_view>

#include "Engine/Device.h"

namespace Engine {

class Application {
public:
    static RuntimePlatform platform() { return Device::Profile().platform; }
    static bool isEditor();
    static const std::string& persistentDataPath() { return Device::Profile().persistentDataPath; }
    static const std::string& temporaryCachePath() { return Device::Profile().temporaryCachePath; }
    static const std::string& streamingAssetsPath() { return Device::Profile().streamingAssetsPath; }
    static const std::string& productName() { return Device::Profile().productName; }
    static const std::string& version() { return Device::Profile().version; }
    static const std::string& identifier() { return Device::Profile().identifier; }
    // The engine's own name and version (not the application's).
    static constexpr std::string_view engineName() { return "Zarn Engine"; }
    static const std::string& engineVersion() { return Device::Profile().engineVersion; }
    static SystemLanguage systemLanguage() { return Device::Profile().systemLanguage; }
    static NetworkReachability internetReachability() { return Device::Profile().internetReachability; }

    // Whether the application keeps running while it is in the background; the device only
    // records what it is told.
    static inline bool runInBackground = false;

    // Asks the runtime to quit: components get OnApplicationQuit and the preferences are flushed.
    static void Quit();
    static void OpenURL(std::string url);
};

class SystemInfo {
public:
    static const std::string& deviceModel() { return Device::Profile().deviceModel; }
    static int systemMemorySize() { return Device::Profile().systemMemorySize; }
    // The device's language, as the device-information interface reports it (the same value
    // as Application::systemLanguage).
    static SystemLanguage deviceLanguage() { return Device::Profile().systemLanguage; }
};

} // namespace Engine
