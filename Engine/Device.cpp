/*
 * Keeps the simulated device's profile and the record of what the application asked of it, all in
 * the one State that state() returns, and names platform, network and language values as text.
 * Setters and recorders change that State in place, and most getters return references into it.
 * Nothing here acts on a request: a quit is only counted, a URL only listed. No lock is taken, so
 * calls from several threads need their own synchronisation.
 */
#include "Engine/Device.h"

namespace Engine {

const char* ToText(RuntimePlatform platform)
{
    switch (platform) {
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    case RuntimePlatform::PS4: return "PS4";
    case RuntimePlatform::XboxOne: return "XboxOne";
    }
    // Reached only by a value outside the enum, such as a cast integer; the switch has no default,
    // so compilers can warn when a new enumerator lacks a case.
    return "Unknown";
}

const char* ToText(NetworkReachability reachability)
{
    switch (reachability) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // A value outside the enum counts as no network.
    return "NotReachable";
}

const char* ToText(SystemLanguage language)
{
    switch (language) {
    case SystemLanguage::Unknown: return "Unknown";
    case SystemLanguage::Arabic: return "Arabic";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::English: return "English";
    case SystemLanguage::French: return "French";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Thai: return "Thai";
    case SystemLanguage::Turkish: return "Turkish";
    case SystemLanguage::Vietnamese: return "Vietnamese";
    }
    // Same text as SystemLanguage::Unknown, so the two cannot be told apart by name.
    return "Unknown";
}

// Joins text only and creates no folder: "device-data" gives "device-data/files" and
// "device-data/cache". A trailing slash in the argument would be doubled in the paths.
DeviceProfile DeviceProfile::ForDataFolder(const std::string& dataFolder)
{
    DeviceProfile p;
    p.dataFolder = dataFolder;
    p.persistentDataPath = dataFolder + "/files";
    p.temporaryCachePath = dataFolder + "/cache";
    p.preferencesFile = dataFolder + "/shared_prefs/playerprefs.json";
    p.streamingAssetsPath = "StreamingAssets";
    p.resourcesFolder = "Resources";
    return p;
}

// The reference stays bound to the live profile, so a later SetProfile or ResetForTests changes
// what its holder reads.
const DeviceProfile& Device::Profile() { return state().profile; }

void Device::SetProfile(DeviceProfile profile) { state().profile = std::move(profile); }

int Device::quitRequests() { return state().quitRequests; }

const std::vector<std::string>& Device::openedURLs() { return state().openedURLs; }

const std::string& Device::clipboard() { return state().clipboard; }

void Device::RecordQuit() { ++state().quitRequests; }

void Device::RecordOpenURL(std::string url) { state().openedURLs.push_back(std::move(url)); }

void Device::SetClipboard(std::string text) { state().clipboard = std::move(text); }

void Device::ResetForTests() { state() = State{}; }

} // namespace Engine
