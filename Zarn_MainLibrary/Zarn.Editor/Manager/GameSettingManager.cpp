#include "Zarn_MainLibrary/Zarn.Editor/Manager/GameSettingManager.h"

#include "Engine/Text/Format.h"
#include "Engine/Text/NumberFormat.h"
#include "Zarn_MainLibrary/Define.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Settings.h"

using Zarn::CLog;
using Zarn::Settings;

void GameSettingManager::LoadGameSetting()
{
    auto profile = Instance();
    if (!profile)
        return;
    const GameSettingItem* item = nullptr;
    for (const auto& candidate : profile->Items)
        if (candidate.UID == profile->SelectUID) {
            item = &candidate;
            break;
        }
    if (!item) {
        CLog::Error("未找到GameSettingItem配置" + Engine::Text::FormatInteger(profile->SelectUID));
        return;
    }
    CLog::Log(Engine::Text::Format("GameSetting Use Item: Name:{0},HTTPServerURL:{1} IsSDKLogin:{2}", item->Name,
                                   item->HTTPServerURL, item->IsSDKLogin));
    if (item->IsSDKLogin && Define::EDITOR)
        CLog::Error("编辑器下无法使用SDK登录，请切换至正确的登录方式!!!!");
    Settings::IsSDKLogin = item->IsSDKLogin;
    Settings::HTTPServerURL = item->HTTPServerURL;
    Settings::IsVersionCheck = item->VerCheck;
    Settings::IsCDN = item->IsCDN;
    Settings::IsSimulationWebServer = item->IsSimulationWebServer;
    Settings::ChangeLogoType = item->ChangeLogoType;
    Settings::CustomLogoIndex = item->CustomLogoIndex;
}
