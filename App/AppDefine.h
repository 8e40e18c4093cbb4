#pragma once
// Compile-time switches of the app layer.
#include <string_view>

class AppDefine {
public:
    static constexpr std::string_view Channel = "HALVO";
    static constexpr bool IsAd = false;
    static constexpr bool IsPRLM = false;
    static constexpr bool IsWXGame = false;
};
