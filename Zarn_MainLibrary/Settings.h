#pragma once
// Process-wide settings: compiled constants, what the start-up copies in from the app layer and
// the build profile, what the version reply sets, and the platform data folders.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Math.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"

namespace Zarn {

// The fields of Settings with the values of a fresh start, written down once. Settings' public
// names refer to the members of its one live instance, so a reset is the assignment of a fresh
// one. A field without a value (std::nullopt) has none at all, which is not the same as the
// empty text.
struct SettingsFields {
    std::string ManualLoadScene;
    Engine::Vector2 ScreenMin{1080, 1920};
    std::string Channel;
    bool IsVersionCheck = true;
    std::optional<std::vector<std::string>> AOTAssemblyNames;
    bool IsForcedUpdate = false;
    int32_t ApkState = 0;
    int32_t ServState = 0;
    std::optional<std::string> HTTPServerURL;
    std::optional<std::string> LoginUrl;
    bool IsCDN = false;
    bool IsSimulationWebServer = false;
    bool IsSDKLogin = false;
    int32_t ChangeLogoType = 0;
    int32_t CustomLogoIndex = 0;
    // The most bytes the packed configuration database may inflate to.
    size_t ConfigUnpackLimit = ZipUtils::DefaultInflateLimit;
};

class Settings {
    static inline SettingsFields fields_;
    static inline std::string (*platformName_)() = nullptr;

public:
    static inline std::string& ManualLoadScene = fields_.ManualLoadScene;
    static inline Engine::Vector2& ScreenMin = fields_.ScreenMin;
    static inline std::string& Channel = fields_.Channel;
    static inline bool& IsVersionCheck = fields_.IsVersionCheck;
    static inline std::optional<std::vector<std::string>>& AOTAssemblyNames = fields_.AOTAssemblyNames;
    static inline bool& IsForcedUpdate = fields_.IsForcedUpdate;
    static inline int32_t& ApkState = fields_.ApkState;
    static inline int32_t& ServState = fields_.ServState;
    static inline std::optional<std::string>& HTTPServerURL = fields_.HTTPServerURL;
    static inline std::optional<std::string>& LoginUrl = fields_.LoginUrl;
    static inline bool& IsCDN = fields_.IsCDN;
    static inline bool& IsSimulationWebServer = fields_.IsSimulationWebServer;
    static inline bool& IsSDKLogin = fields_.IsSDKLogin;
    static inline int32_t& ChangeLogoType = fields_.ChangeLogoType;
    static inline int32_t& CustomLogoIndex = fields_.CustomLogoIndex;
    static inline size_t& ConfigUnpackLimit = fields_.ConfigUnpackLimit;

    static constexpr bool IsEncryptHotFix = true;
    static constexpr std::string_view HotFixName = "ZarnHot";
    static constexpr std::string_view AppHotName = "AppHot";
    static constexpr std::string_view ConfigName = "Config";
    static constexpr bool HotFixUnbound = true;
    static constexpr std::string_view HoxFixBundleDir = "Data/ILR/";
    static constexpr std::string_view DefaultPackage = "DefaultPackage";
    static constexpr std::string_view ManualLoadTag = "Load";
    static constexpr std::string_view MainLoadTag = "Main";

    static bool IsPortrait() { return ScreenMin.x < ScreenMin.y; }
    // The platform folder name of the running platform, as the platform folder names give it
    // (they set the source when the library loads); empty without a source.
    static std::string PlatformName() { return platformName_ ? platformName_() : std::string(); }
    static void SetPlatformNameSource(std::string (*source)()) { platformName_ = source; }
    // The folder texts are joined as they are; nothing is normalised.
    static std::string PersistentDataPath();
    static std::string PersistentDataURL();
    static std::string TemporaryCacheURL();
    static std::string StreamingAssetsPath();
    static std::string StreamingAssetsURL();

    // Tests: every field back to its value of a fresh start.
    static void ResetForTests();
};

} // namespace Zarn
