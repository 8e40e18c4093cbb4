#pragma once
// The state of one package behind AssetPackage: folders, the active manifest, the cache
// index, and the live bundle loaders and asset providers with their reference counts.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Packages/AssetBundle.h"
#include "Engine/Core/Log.h"
#include "Engine/Packages/AssetHandle.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageServices.h"

namespace Engine::Packages {

class FileFetch;
class PackageCore;

class BundleLoader : public std::enable_shared_from_this<BundleLoader> {
public:
    enum class State { Idle, Fetching, Loading, Done, Failed };

    BundleLoader(std::weak_ptr<PackageCore> core, PackageBundle info) : core_(std::move(core)), info_(std::move(info)) {}
    void Start();
    void WhenDone(std::function<void()> then);
    float Progress() const;

    const PackageBundle& info() const { return info_; }
    State state() const { return state_; }
    bool finished() const { return state_ == State::Done || state_ == State::Failed; }
    const std::shared_ptr<AssetBundle>& bundle() const { return bundle_; }
    const std::string& error() const { return error_; }
    int refCount = 0;

private:
    void LoadFile(const std::string& path, bool fromCache);
    void End(std::shared_ptr<AssetBundle> bundle, std::string error);

    std::weak_ptr<PackageCore> core_;
    PackageBundle info_;
    State state_ = State::Idle;
    std::shared_ptr<AssetBundle> bundle_;
    std::string error_;
    std::shared_ptr<FileFetch> fetch_;
    std::vector<std::function<void()>> waiters_;
};

class AssetProvider : public std::enable_shared_from_this<AssetProvider> {
public:
    AssetProvider(std::weak_ptr<PackageCore> core, std::optional<PackageAsset> asset, std::string assetPath)
        : core_(std::move(core)), asset_(std::move(asset)), assetPath_(std::move(assetPath))
    {
    }
    void Start(std::shared_ptr<BundleLoader> loader);
    void Fail(std::string error);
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

    std::unordered_map<std::string, std::shared_ptr<AssetProvider>> providers;   // by asset path
    std::unordered_map<std::string, std::shared_ptr<BundleLoader>> loaders;      // by bundle name
    std::vector<std::shared_ptr<AssetProvider>> sceneProviders;

    std::string Prefix() const;
    // Host and web modes fetch what is neither cached nor built in.
    bool Remote() const { return mode == EPlayMode::HostPlayMode || mode == EPlayMode::WebPlayMode; }
    void SetFolders();
    // Returns the error text; empty on success.
    std::string Initialize(const InitializeParameters& parameters);
    void IndexCache();

    bool IsCached(const PackageBundle& b) const;
    bool IsBuiltin(const PackageBundle& b) const;
    bool NeedsDownload(const PackageBundle& b) const;
    // The file the bundle is read from when it is local; none when it must be downloaded.
    std::optional<std::string> LocalPath(const PackageBundle& b) const;
    std::vector<std::string> RemoteURLs(const std::string& fileName) const;
    void MarkCached(const std::string& fileName, uint64_t size) { cached[fileName] = size; }
    void DropCached(const std::string& fileName);

    // A stored manifest of the version, checked against its hash file; none otherwise.
    std::optional<PackageManifest> ReadStoredManifest(const std::filesystem::path& folder, const std::string& version,
        std::string& error) const;
    std::optional<std::string> ReadStoredVersion(const std::filesystem::path& folder) const;

    std::shared_ptr<BundleLoader> LoaderFor(const PackageBundle& bundle);
    std::shared_ptr<AssetProvider> MakeProvider(const std::string& location, bool shared);
    void ReleaseLoader(const std::shared_ptr<BundleLoader>& loader);
    void TryUnload(const std::string& assetPath);
    void UnloadUnused();
    void Update();
    void Log(LogType type, const std::string& text) const;
};

} // namespace Engine::Packages
