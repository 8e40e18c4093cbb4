#pragma once
// The simulated device the player runs on. Everything the framework learns about "the phone"
// (platform, data folders, language, network, model, memory) comes from one profile that the
// player or a test sets; nothing is read from the host machine. What the application asks of
// the device (quit, open a URL, the clipboard) is recorded here so that tests can check it.
#include <optional>
#include <string>
#include <vector>

#include "Engine/Math/Rect.h"

namespace Engine {

enum class RuntimePlatform {
    OSXEditor,
    OSXPlayer,
    WindowsEditor,
    WindowsPlayer,
    LinuxEditor,
    LinuxPlayer,
    IPhonePlayer,
    Android,
    WebGLPlayer,
    PS4,
    XboxOne,
};

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

enum class SystemLanguage {
    Unknown,
    Arabic,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    English,
    French,
    German,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Turkish,
    Vietnamese,
};

const char* ToText(RuntimePlatform platform);
const char* ToText(NetworkReachability reachability);
const char* ToText(SystemLanguage language);

struct DeviceProfile {
    RuntimePlatform platform = RuntimePlatform::Android;

    // The app's private storage. The persistent folder and the cache are inside it; the
    // preference file sits beside them, so emptying the persistent folder keeps preferences.
    std::string dataFolder;
    std::string persistentDataPath;   // may be empty: the device offers no persistent folder
    std::string temporaryCachePath;
    std::string streamingAssetsPath;  // read-only data shipped inside the application
    std::string preferencesFile;      // empty: preferences live in memory only
    std::string resourcesFolder;      // the built-in resources (object templates, text, assets)

    std::string productName = "Zarn";
    std::string version = "1.0.0";
    std::string identifier = "com.zarn.game";
    std::string engineVersion = "1.0.0";
    SystemLanguage systemLanguage = SystemLanguage::English;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string deviceModel = "Zarn Virtual Phone";
    int systemMemorySize = 4096;      // megabytes
    int utcOffsetMinutes = 0;         // the device's local time zone

    // The display, in pixels, and its cut-outs (notches, camera holes) as rectangles in screen
    // pixels from the lower-left corner. No list: the system does not report cut-outs.
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::optional<std::vector<Rect>> cutouts = std::vector<Rect>{};
    // The system's fonts (the text labels measure their glyphs with them).
    std::string fontsFolder = "/usr/share/fonts/truetype/dejavu";

    // A profile whose folders all lie under dataFolder: "files", "cache", "shared_prefs".
    // The built-in folders (streaming data, resources) are the caller's to set.
    static DeviceProfile ForDataFolder(const std::string& dataFolder);
};

class Device {
public:
    static const DeviceProfile& Profile();
    // Takes effect at once. The preference store keeps the file it opened until it is reset.
    static void SetProfile(DeviceProfile profile);

    // What the application asked of the device.
    static int quitRequests();
    static const std::vector<std::string>& openedURLs();
    static const std::string& clipboard();

    static void RecordQuit();
    static void RecordOpenURL(std::string url);
    static void SetClipboard(std::string text);

    // Tests: the default profile and an empty record.
    static void ResetForTests();

    // What one engine knows of its device; the owner of the engine's services keeps it.
    struct State {
        DeviceProfile profile = DeviceProfile::ForDataFolder("device-data");
        int quitRequests = 0;
        std::vector<std::string> openedURLs;
        std::string clipboard;
    };

private:
    static State& state();
};

} // namespace Engine
