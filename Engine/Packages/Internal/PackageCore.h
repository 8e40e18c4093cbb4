#pragma once
// The state of one package behind AssetPackage: folders, the active manifest, the cache
// index, and the live bundle loaders and asset providers with their reference counts.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Result.h"
#include "Engine/Packages/Internal/AssetProvider.h"
#include "Engine/Packages/Internal/BundleLoader.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageServices.h"

namespace Engine::Packages {

class PackageCore : public std::enable_shared_from_this<PackageCore> {
public:
    explicit PackageCore(std::string name) : name(std::move(name)) {}

    std::string name;
    bool initialized = false;
    bool initializing = false;
    EPlayMode mode = EPlayMode::OfflinePlayMode;
    InitializeParameters params;
    std::shared_ptr<const PackageManifest> active;

    bool hasSandbox = false;
    std::filesystem::path sandboxDir, manifestDir, cacheDir, tempDir, builtinDir, editorDir;
    std::unordered_map<std::string, uint64_t> cached;   // cache file name -> size
    std::unordered_set<std::string> partialsInUse;

    std::unordered_map<std::string, std::shared_ptr<AssetProvider>> providers;   // by asset path
    std::unordered_map<std::string, std::shared_ptr<BundleLoader>> loaders;      // by bundle name
    std::vector<std::shared_ptr<AssetProvider>> sceneProviders;

    std::string Prefix() const;
    // Host and web modes fetch what is neither cached nor built in.
    bool Remote() const { return mode == EPlayMode::HostPlayMode || mode == EPlayMode::WebPlayMode; }
    void SetFolders();
    Status Initialize(const InitializeParameters& parameters);
    Status IndexCache();

    bool IsCached(const PackageBundle& b) const;
    bool IsBuiltin(const PackageBundle& b) const;
    bool NeedsDownload(const PackageBundle& b) const;
    // The file the bundle is read from when it is local; none when it must be downloaded.
    std::optional<std::string> LocalPath(const PackageBundle& b) const;
    std::vector<std::string> RemoteURLs(const std::string& fileName) const;
    void MarkCached(const std::string& fileName, uint64_t size) { cached[fileName] = size; }
    void DropCached(const std::string& fileName);

    // The file in Temp that a bundle's interrupted downloads leave for the next one to go on
    // from; one fetch at a time writes it.
    std::filesystem::path PartialPath(const std::string& fileName) const;
    bool ClaimPartial(const std::string& fileName) { return partialsInUse.insert(fileName).second; }
    void ReleasePartial(const std::string& fileName) { partialsInUse.erase(fileName); }
    // Removes the partial files of bundles the active manifest does not name.
    void DropUnusedPartials();

    // A stored manifest of the version, checked against its hash file.
    Result<PackageManifest> ReadStoredManifest(const std::filesystem::path& folder, const std::string& version) const;
    // The version a stored version file names; fails when there is none or it is not usable.
    Result<std::string> ReadStoredVersion(const std::filesystem::path& folder) const;

    std::shared_ptr<BundleLoader> LoaderFor(const PackageBundle& bundle);
    std::shared_ptr<AssetProvider> MakeProvider(const std::string& location, bool shared);
    void ReleaseLoader(const std::shared_ptr<BundleLoader>& loader);
    void TryUnload(const std::string& assetPath);
    void UnloadUnused();
    void Update();
    void Log(LogType type, const std::string& text) const;
};

} // namespace Engine::Packages
