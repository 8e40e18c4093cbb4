#pragma once
// The load of one asset path from its bundle, shared by every handle of the path (scene loads
// have one each). Counts the handles that hold it and tells them when the asset is there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Packages/AssetHandle.h"
#include "Engine/Packages/PackageManifest.h"

namespace Engine::Packages {

class BundleLoader;
class PackageCore;

class AssetProvider : public std::enable_shared_from_this<AssetProvider> {
public:
    AssetProvider(std::weak_ptr<PackageCore> core, std::optional<PackageAsset> asset, std::string assetPath)
        : core_(std::move(core)), asset_(std::move(asset)), assetPath_(std::move(assetPath))
    {
    }
    void Start(std::shared_ptr<BundleLoader> loader);
    void Fail(std::string error);
    // Logs a failure of this load as the package's, for a handle whose own step fails later.
    void LogFailure(const std::string& error) const;
    void Attach(const std::shared_ptr<HandleBase>& handle);
    void Detach();
    float Progress() const;
    bool finished() const { return status_ != EOperationStatus::Processing; }
    void UpdateProgress();

    const std::string& assetPath() const { return assetPath_; }
    EOperationStatus status() const { return status_; }
    const std::string& error() const { return error_; }
    const std::shared_ptr<Object>& object() const { return object_; }
    const std::shared_ptr<BundleLoader>& loader() const { return loader_; }
    int refCount = 0;

private:
    void OnLoaderDone();
    void End(EOperationStatus status, std::string error);

    std::weak_ptr<PackageCore> core_;
    std::optional<PackageAsset> asset_;
    std::string assetPath_;
    std::shared_ptr<BundleLoader> loader_;
    EOperationStatus status_ = EOperationStatus::Processing;
    std::string error_;
    std::shared_ptr<Object> object_;
    std::vector<std::weak_ptr<HandleBase>> handles_;
};

} // namespace Engine::Packages
