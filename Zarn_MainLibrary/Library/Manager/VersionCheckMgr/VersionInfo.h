#pragma once
// The version server's reply: one JSON object whose keys are the property names below, matched
// exactly. Keys without a property are skipped; a text the reply does not carry has no value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"
#include "Engine/Json/JsonMapper.h"

namespace Zarn {

class VersionInfo {
public:
    VersionInfo() = default;

    std::optional<std::string> Platform;
    std::optional<std::string> AppVersion;
    int32_t ResVersion = 0;
    bool IsForcedUpdate = false;
    int32_t ApkState = 0;
    std::optional<std::string> ResURL;
    std::optional<std::string> AppDownloadURL;
    int32_t ServState = 0;
    std::optional<std::string> LoginUrl;

    ZARN_JSON_FIELDS(VersionInfo, Platform, AppVersion, ResVersion, IsForcedUpdate, ApkState, ResURL, AppDownloadURL,
        ServState, LoginUrl)

    // The record of a reply body. None for a body that maps to nothing (the JSON literal null).
    // A body that is no JSON object, holds a value of the wrong type, or carries no content
    // address (ResURL absent or empty) is refused with the reason: the start-up could not go on
    // with it.
    static Engine::Result<std::optional<VersionInfo>> FromReply(std::string_view body);
};

} // namespace Zarn
