#pragma once
// One content package: its active manifest, the sandbox cache in the persistent folder, the
// built-in copy in the streaming folder, and the loads of its assets.
#include <memory>
#include <string>

#include "Engine/Packages/AssetHandle.h"
#include "Engine/Packages/PackageDownloader.h"
#include "Engine/Packages/PackageOperations.h"
#include "Engine/Packages/PackageServices.h"

namespace Engine::Packages {

class PackageCore;

class AssetPackage {
public:
    explicit AssetPackage(std::string name);
    ~AssetPackage();

    const std::string& PackageName() const;
    bool Initialized() const;
    EPlayMode PlayMode() const;

    // Runs again after a failed initialisation; after a successful one it fails.
    std::shared_ptr<InitializationOperation> InitializeAsync(InitializeParameters parameters);
    // The version of the active manifest; "" when there is none.
    std::string GetPackageVersion() const;

    std::shared_ptr<RequestPackageVersionOperation> RequestPackageVersionAsync(bool appendTimeTicks = true,
        double timeoutSeconds = 60);
    std::shared_ptr<UpdatePackageManifestOperation> UpdatePackageManifestAsync(const std::string& packageVersion,
        bool autoSaveVersion = true, double timeoutSeconds = 60);
    // Deletes the sandbox's stored manifests and version file (the active manifest stays loaded).
    void ClearManifestSandbox();

    // Bundles carrying the tag that still have to come from the remote.
    std::shared_ptr<PackageDownloader> CreateResourceDownloader(const std::string& tag, int concurrency, int retries,
        double timeoutSeconds = 60);
    std::shared_ptr<ClearUnusedCacheFilesOperation> ClearUnusedCacheFilesAsync();

    std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& location, int priority = 0);
    std::shared_ptr<SceneHandle> LoadSceneAsync(const std::string& location, LoadSceneMode mode = LoadSceneMode::Single,
        bool suspendLoad = false, int priority = 100);

    // Unloads the location's asset when no handle references it any more.
    void TryUnloadUnusedAsset(const std::string& location);
    void UnloadUnusedAssets();
    bool IsNeedDownloadFromRemote(const std::string& location) const;
    // The asset path a location resolves to; "" when the manifest does not know it.
    std::string GetAssetPath(const std::string& location) const;

    // Diagnostics for tests and tools.
    size_t LoadedAssetCount() const;
    size_t LoadedBundleCount() const;
    std::string CacheFolder() const;
    std::string BuiltinFolder() const;

    const std::shared_ptr<PackageCore>& core() const { return core_; }

private:
    std::shared_ptr<PackageCore> core_;
};

} // namespace Engine::Packages
