#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

#include "Engine/Platform/PlayerPrefs.h"

using Engine::PlayerPrefs;

namespace Zarn {

void PlayerPrefsUtils::SetString(std::string_view key, std::string value)
{
    PlayerPrefs::SetString(key, std::move(value));
    PlayerPrefs::Save();
}

void PlayerPrefsUtils::SetInt(std::string_view key, int32_t value)
{
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}

void PlayerPrefsUtils::SetFloat(std::string_view key, float value)
{
    PlayerPrefs::SetFloat(key, value);
    PlayerPrefs::Save();
}

std::string PlayerPrefsUtils::GetString(std::string_view key, std::string_view defaultValue)
{
    return PlayerPrefs::GetString(key, defaultValue);
}

int32_t PlayerPrefsUtils::GetInt(std::string_view key, int32_t defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }

float PlayerPrefsUtils::GetFloat(std::string_view key, float defaultValue) { return PlayerPrefs::GetFloat(key, defaultValue); }

bool PlayerPrefsUtils::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }

void PlayerPrefsUtils::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(key); }

void PlayerPrefsUtils::DeleteAll() { PlayerPrefs::DeleteAll(); }

} // namespace Zarn
