#include "App/AppSetting.h"

#include "App/AOTGenericReferences.h"
#include "App/AppDefine.h"
#include "Zarn_MainLibrary/Settings.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/EnvironmentManager.h"

namespace ZarnApp {

void AppSetting::Initialize()
{
    using Zarn::Settings;
    Settings::ScreenMin = ScreenMin;
    Settings::Channel = std::string(AppDefine::Channel);
    const auto& list = AOTGenericReferences::PatchedAOTAssemblyList;
    Settings::AOTAssemblyNames = std::vector<std::string>(list.begin(), list.end());
    Settings::ManualLoadScene = std::string(ManualLoadScene);
}

bool AppSetting::IsWX()
{
    auto environment = EnvironmentManager::Instance();
    return environment && environment->IsWX;
}

} // namespace ZarnApp
