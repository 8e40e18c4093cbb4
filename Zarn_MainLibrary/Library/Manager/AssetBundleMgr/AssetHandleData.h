#pragma once
// The record of one location: every handle handed out for it and not yet given back, oldest
// first, and the counted release that is pending.
#include <deque>
#include <memory>
#include <string>

#include "Engine/Packages/AssetHandle.h"

namespace Zarn {

class AssetHandleData {
public:
    AssetHandleData() = default;

    int UnloadLeftTime = 0;
    int NeedUnloadCount = 0;
    std::string AssetLocation;
    std::string AssetPath;
    std::deque<std::shared_ptr<Engine::Packages::HandleBase>> AssetHandles;

    // One unload check: counts the pending delay down and releases when it has run out.
    void CheckUnload();
};

} // namespace Zarn
