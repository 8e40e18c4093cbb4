#pragma once
// Typed access to the preference store. Every write is saved to storage at once; deletions wait
// for a later save.
#include <cstdint>
#include <string>
#include <string_view>

namespace Zarn {

class PlayerPrefsUtils {
public:
    PlayerPrefsUtils() = default;

    static void SetString(std::string_view key, std::string value);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
};

} // namespace Zarn
