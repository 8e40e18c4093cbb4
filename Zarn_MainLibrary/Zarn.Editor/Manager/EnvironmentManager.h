#pragma once
// The environment asset: the mini-game host switch, shipped as the configuration asset
// "EnvironmentManager" among the built-in resources.
#include <string_view>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Resources/ConfigAsset.h"

class EnvironmentManager : public Engine::ConfigAsset<EnvironmentManager> {
public:
    static constexpr std::string_view AssetPath = "EnvironmentManager";

    bool IsWX = false;
    ZARN_JSON_FIELDS(EnvironmentManager, IsWX)
};
