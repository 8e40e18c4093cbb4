#pragma once
// Base of the configuration assets that ship with the application (build profiles and the
// like): Instance gives the one shipped asset of the class, the same object on every access.
// The class names its resource path with `static constexpr std::string_view AssetPath` and
// lists its fields for the JSON mapper; the asset is <AssetPath>.asset.json among the built-in
// resources.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"

namespace Engine {

template <class Derived>
class ConfigAsset {
public:
    // None, and one error line, while the asset is missing or cannot be read; a later access
    // looks again.
    static std::shared_ptr<Derived> Instance()
    {
        auto asset = Resources::TryLoad<Derived>(Derived::AssetPath);
        if (!asset) {
            Log::Error(asset.error());
            return nullptr;
        }
        if (!*asset)
            Log::Error(fmt::format("The configuration asset '{}' is not among the built-in resources", Derived::AssetPath));
        return *asset;
    }
};

} // namespace Engine
