#include "Zarn_MainLibrary/Settings.h"

#include "Engine/Platform/Application.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/ZarnUtility.h"

namespace Zarn {

std::string Settings::PlatformName() { return ZarnUtility::Platform(); }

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

void Settings::ResetForTests()
{
    ManualLoadScene.clear();
    ScreenMin = {1080, 1920};
    Channel.clear();
    IsVersionCheck = true;
    AOTAssemblyNames.reset();
    IsForcedUpdate = false;
    ApkState = 0;
    ServState = 0;
    HTTPServerURL.reset();
    LoginUrl.reset();
    IsCDN = false;
    IsSimulationWebServer = false;
    IsSDKLogin = false;
    ChangeLogoType = 0;
    CustomLogoIndex = 0;
}

} // namespace Zarn
