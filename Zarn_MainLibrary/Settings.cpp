#include "Zarn_MainLibrary/Settings.h"

#include "Engine/Platform/Application.h"

namespace Zarn {

std::string Settings::PersistentDataPath()
{
    return Engine::Application::persistentDataPath() + "/" + PlatformName() + "/";
}

std::string Settings::PersistentDataURL() { return "file:///" + PersistentDataPath(); }

std::string Settings::TemporaryCacheURL() { return "file:///" + Engine::Application::temporaryCachePath(); }

std::string Settings::StreamingAssetsPath()
{
    return Engine::Application::streamingAssetsPath() + "/" + PlatformName() + "/";
}

std::string Settings::StreamingAssetsURL() { return StreamingAssetsPath(); }

void Settings::ResetForTests() { fields_ = SettingsFields{}; }

} // namespace Zarn
