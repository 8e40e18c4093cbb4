#pragma once
// The build profile: the profile items authored for this build and the id of the one in use.
// It ships as the configuration asset "GameSettingManager" among the built-in resources; a key
// the asset does not have keeps the default of a new item.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Resources/ConfigAsset.h"

class GameSettingManager : public Engine::ConfigAsset<GameSettingManager> {
public:
    static constexpr std::string_view AssetPath = "GameSettingManager";

    struct GameSettingPlatform {
        std::string Identifier = "com.zarn.game";
        int32_t VersionCode = 1;
        ZARN_JSON_FIELDS(GameSettingPlatform, Identifier, VersionCode)
    };

    struct GameSettingItem {
        int64_t UID = 0;
        std::string Name;
        std::string Group;
        std::string Des;
        bool VerCheck = true;
        bool IsSDKLogin = false;
        std::string HTTPServerURL;
        bool IsCDN = false;
        bool IsSimulationWebServer = false;
        std::string AddDefineSymbols;
        std::string ProductName;
        std::string Version;
        int32_t ChangeLogoType = 0;
        int32_t CustomLogoIndex = 0;
        GameSettingPlatform PC;
        GameSettingPlatform Android;
        GameSettingPlatform iOS;
        ZARN_JSON_FIELDS(GameSettingItem, UID, Name, Group, Des, VerCheck, IsSDKLogin, HTTPServerURL, IsCDN,
                         IsSimulationWebServer, AddDefineSymbols, ProductName, Version, ChangeLogoType,
                         CustomLogoIndex, PC, Android, iOS)
    };

    int64_t SelectUID = 0;
    std::vector<GameSettingItem> Items;
    ZARN_JSON_FIELDS(GameSettingManager, SelectUID, Items)

    // Copies the selected item into Settings. No item with the selected id, or no readable
    // asset: an error line, and Settings keeps what it has.
    static void LoadGameSetting();
};
