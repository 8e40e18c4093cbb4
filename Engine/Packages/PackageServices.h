#pragma once
// The services a package is initialised with, and the parameters of each play mode.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

#include "Engine/Packages/AssetBundle.h"

namespace Engine::Packages {

enum class EPlayMode { EditorSimulateMode = 0, OfflinePlayMode = 1, HostPlayMode = 2, WebPlayMode = 3 };

// Where a package file is downloaded from.
class IRemoteAddressService {
public:
    virtual ~IRemoteAddressService() = default;
    virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

// Whether a file ships inside the application (in the built-in copy).
class IBuiltinFileQuery {
public:
    virtual ~IBuiltinFileQuery() = default;
    virtual bool Query(const std::string& packageName, const std::string& fileName, uint32_t crc) = 0;
};

// One bundle file as the package hands it to the bundle-loading service.
struct BundleFileInfo {
    std::string BundleName;
    std::string FileLoadPath;
    uint32_t FileLoadCRC = 0;
};

// Loads bundle files; the engine's loads take the file, the expected CRC and a byte offset.
class IBundleLoadService {
public:
    virtual ~IBundleLoadService() = default;
    virtual std::shared_ptr<AssetBundle> LoadAssetBundle(const BundleFileInfo& info,
        std::shared_ptr<std::istream>& managedStream) = 0;
    virtual std::shared_ptr<AssetBundleCreateRequest> LoadAssetBundleAsync(const BundleFileInfo& info,
        std::shared_ptr<std::istream>& managedStream) = 0;
};

// The package manager's own built-in query: the file exists in the built-in copy.
class BuiltinFileQuery final : public IBuiltinFileQuery {
public:
    bool Query(const std::string& packageName, const std::string& fileName, uint32_t crc) override;
};

struct InitializeParameters {
    EPlayMode playMode = EPlayMode::OfflinePlayMode;
    // Editor simulation: the manifest written by the simulation build; bundles lie beside it.
    std::filesystem::path simulateManifestPath;
    std::shared_ptr<IBundleLoadService> bundleLoadService;
    std::shared_ptr<IBuiltinFileQuery> builtinQueryService;
    std::shared_ptr<IRemoteAddressService> remoteService;

    static InitializeParameters EditorSimulate(std::filesystem::path manifestPath);
    static InitializeParameters Offline(std::shared_ptr<IBundleLoadService> loader);
    static InitializeParameters Host(std::shared_ptr<IBundleLoadService> loader, std::shared_ptr<IBuiltinFileQuery> query,
        std::shared_ptr<IRemoteAddressService> remote);
    static InitializeParameters Web(std::shared_ptr<IBuiltinFileQuery> query, std::shared_ptr<IRemoteAddressService> remote);
};

} // namespace Engine::Packages
