#pragma once
// Process-wide settings: compiled constants, what the start-up copies in from the app layer and
// the build profile, what the version reply sets, and the platform data folders.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Math.h"

namespace Zarn {

class Settings {
public:
    // Fields, with the values of a fresh start. A field without a value (std::nullopt) has
    // none at all, which is not the same as the empty text.
    static inline std::string ManualLoadScene;
    static inline Engine::Vector2 ScreenMin{1080, 1920};
    static inline std::string Channel;
    static inline bool IsVersionCheck = true;
    static inline std::optional<std::vector<std::string>> AOTAssemblyNames;
    static inline bool IsForcedUpdate = false;
    static inline int32_t ApkState = 0;
    static inline int32_t ServState = 0;
    static inline std::optional<std::string> HTTPServerURL;
    static inline std::optional<std::string> LoginUrl;
    static inline bool IsCDN = false;
    static inline bool IsSimulationWebServer = false;
    static inline bool IsSDKLogin = false;
    static inline int32_t ChangeLogoType = 0;
    static inline int32_t CustomLogoIndex = 0;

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
    static std::string PlatformName();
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
