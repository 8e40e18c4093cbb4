/*
 * Puts a thin public face on a PackageCore, which holds the state: the active manifest, the
 * folders, the bundle loaders and the asset providers. Calls that take time build an operation
 * around the core, hand it to PackageManager::RunOperation and return it. Loads attach a new
 * handle to a provider from the core and return it at once, whether or not the asset is there yet.
 * Queries that need the active manifest answer with an empty string or false when there is none.
 */
#include "Engine/Packages/AssetPackage.h"

#include <fmt/format.h>

#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

AssetPackage::AssetPackage(std::string name) : core_(std::make_shared<PackageCore>(std::move(name)))
{
    core_->SetFolders();
}

AssetPackage::~AssetPackage() = default;

const std::string& AssetPackage::PackageName() const
{
    return core_->name;
}

bool AssetPackage::Initialized() const
{
    return core_->initialized;
}

EPlayMode AssetPackage::PlayMode() const
{
    return core_->mode;
}

std::shared_ptr<InitializationOperation> AssetPackage::InitializeAsync(InitializeParameters parameters)
{
    auto op = std::make_shared<InitializationOperation>(core_, std::move(parameters));
    PackageManager::RunOperation(op);
    return op;
}

std::string AssetPackage::GetPackageVersion() const
{
    return core_->active ? core_->active->packageVersion : std::string();
}

std::shared_ptr<RequestPackageVersionOperation> AssetPackage::RequestPackageVersionAsync(bool appendTimeTicks,
    double timeoutSeconds)
{
    auto op = std::make_shared<RequestPackageVersionOperation>(core_, appendTimeTicks, timeoutSeconds);
    PackageManager::RunOperation(op);
    return op;
}

std::shared_ptr<UpdatePackageManifestOperation> AssetPackage::UpdatePackageManifestAsync(
    const std::string& packageVersion, bool autoSaveVersion, double timeoutSeconds)
{
    auto op = std::make_shared<UpdatePackageManifestOperation>(core_, packageVersion, autoSaveVersion, timeoutSeconds);
    PackageManager::RunOperation(op);
    return op;
}

void AssetPackage::ClearManifestSandbox()
{
    std::error_code ec;
    // A folder that does not exist is no error for remove_all, so clearing twice is fine. A real
    // failure is only logged; the caller is not told.
    std::filesystem::remove_all(core_->manifestDir, ec);
    if (ec)
        core_->Log(LogType::Error, fmt::format("package {}: cannot delete {}: {}", core_->name,
            core_->manifestDir.string(), ec.message()));
}

std::shared_ptr<PackageDownloader> AssetPackage::CreateResourceDownloader(const std::string& tag, int concurrency,
    int retries, double timeoutSeconds)
{
    // Stays empty before initialisation or without a manifest; the caller still gets a downloader,
    // just one with no files. The list is fixed here, so a later manifest update does not change
    // it.
    std::vector<PackageBundle> files;
    if (core_->initialized && core_->active)
        for (const auto& b : core_->active->bundles)
            if (b.HasTag(tag) && core_->NeedsDownload(b))
                files.push_back(b);
    return std::make_shared<PackageDownloader>(core_, std::move(files), concurrency, retries, timeoutSeconds);
}

std::shared_ptr<ClearUnusedCacheFilesOperation> AssetPackage::ClearUnusedCacheFilesAsync()
{
    auto op = std::make_shared<ClearUnusedCacheFilesOperation>(core_);
    PackageManager::RunOperation(op);
    return op;
}

// The asset path is filled in before Attach, because Attach calls OnProviderDone at once when the
// provider has already finished. Attach also stores the provider in the handle. The priority is
// ignored.
std::shared_ptr<AssetHandle> AssetPackage::LoadAssetAsync(const std::string& location, int)
{
    auto handle = std::make_shared<AssetHandle>();
    handle->location_ = location;
    auto provider = core_->MakeProvider(location, true);
    handle->assetPath_ = provider->assetPath();
    provider->Attach(handle);
    return handle;
}

std::shared_ptr<SceneHandle> AssetPackage::LoadSceneAsync(const std::string& location, LoadSceneMode mode,
    bool suspendLoad, int)
{
    auto handle = std::make_shared<SceneHandle>();
    handle->location_ = location;
    handle->mode_ = mode;
    // Mode and suspension must be set before Attach, which may complete the handle on the spot.
    handle->suspended_ = suspendLoad;
    auto provider = core_->MakeProvider(location, false);
    handle->assetPath_ = provider->assetPath();
    core_->sceneProviders.push_back(provider);
    provider->Attach(handle);
    return handle;
}

void AssetPackage::TryUnloadUnusedAsset(const std::string& location)
{
    auto path = GetAssetPath(location);
    if (!path.empty())
        core_->TryUnload(path);
}

void AssetPackage::UnloadUnusedAssets()
{
    core_->UnloadUnused();
}

// False also covers a location the manifest does not know, so it does not prove that the asset can
// be loaded. The asset's bundle field is an index into the manifest's bundle list.
bool AssetPackage::IsNeedDownloadFromRemote(const std::string& location) const
{
    if (!core_->initialized || !core_->active)
        return false;
    const auto* asset = core_->active->FindAsset(location);
    return asset && core_->NeedsDownload(core_->active->bundles[asset->bundle]);
}

std::string AssetPackage::GetAssetPath(const std::string& location) const
{
    const auto* asset = core_->active ? core_->active->FindAsset(location) : nullptr;
    return asset ? asset->path : std::string();
}

size_t AssetPackage::LoadedAssetCount() const
{
    return core_->providers.size();
}

size_t AssetPackage::LoadedBundleCount() const
{
    // A loader has no bundle before its read succeeds or after a failure, so only those holding
    // one are counted.
    size_t n = 0;
    for (const auto& [name, loader] : core_->loaders)
        if (loader->bundle())
            ++n;
    return n;
}

std::string AssetPackage::CacheFolder() const
{
    return core_->cacheDir.string();
}

std::string AssetPackage::BuiltinFolder() const
{
    return core_->builtinDir.string();
}

} // namespace Engine::Packages
