/*
 * Maps the running platform to its content folder name and builds local paths and URLs from the
 * folders the application reports. During static initialisation it also hands Platform to Settings
 * as a function, so the name need not be worked out at that point.
 */
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/ZarnUtility.h"

#include "Engine/Platform/Application.h"
#include "Zarn_MainLibrary/Settings.h"

using Engine::Application;
using Engine::RuntimePlatform;

namespace {

// Settings.PlatformName is this platform folder name.
[[maybe_unused]] const bool platformNameSourceSet = (Zarn::Settings::SetPlatformNameSource(&ZarnUtility::Platform), true);

} // namespace

std::string ZarnUtility::Platform() { return GetPlatform(Application::platform()); }

// The names are folder names in the content layout, so changing one here means moving that
// platform's content too.
std::string ZarnUtility::GetPlatform(RuntimePlatform platform)
{
    switch (platform) {
    case RuntimePlatform::OSXPlayer: return "OSXUniversal";
    case RuntimePlatform::WindowsPlayer: return "Windows";
    case RuntimePlatform::IPhonePlayer: return "iOS";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::WebGLPlayer: return "WebGL";
    case RuntimePlatform::PS4: return "PS4";
    case RuntimePlatform::XboxOne: return "XboxOne";
    default: return "";
    }
}

std::string ZarnUtility::PersistentDataPath() { return Application::persistentDataPath(); }

std::string ZarnUtility::PersistentDataURL() { return "file://" + PersistentDataPath(); }

std::string ZarnUtility::TemporaryCacheURL() { return "file://" + Application::temporaryCachePath(); }

std::string ZarnUtility::StreamingAssetsPath() { return Application::streamingAssetsPath(); }

// Adds no scheme, unlike the two URLs above.
std::string ZarnUtility::StreamingAssetsURL() { return StreamingAssetsPath(); }
