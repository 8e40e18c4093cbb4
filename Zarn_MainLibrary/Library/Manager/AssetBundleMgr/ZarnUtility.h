#pragma once
// The platform folder name that the content is laid out by, and the device's data folders with
// their local file URLs.
#include <string>

#include "Engine/Device.h"

class ZarnUtility {
public:
    ZarnUtility() = default;

    static std::string Platform();
    // Editors and platforms without content of their own get the empty name.
    static std::string GetPlatform(Engine::RuntimePlatform platform);

    static std::string PersistentDataPath();
    static std::string PersistentDataURL();
    static std::string TemporaryCacheURL();
    static std::string StreamingAssetsPath();
    static std::string StreamingAssetsURL();
};
