/*
 * Looks up files in the built-in copy and fills the initialisation parameters for each play mode.
 * The factories set only what their mode is given; the other members keep their defaults, so a
 * service that was not passed stays null.
 */
#include "Engine/Packages/PackageServices.h"

#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

bool BuiltinFileQuery::Query(const std::string& packageName, const std::string& fileName, uint32_t)
{
    // The CRC is checked when the bundle is loaded; here only presence counts.
    if (!IsSafeFileName(packageName) || !IsSafeFileName(fileName))
        return false;
    // With an error code the check does not throw: a missing file or an unreadable folder simply
    // counts as not built in.
    std::error_code ec;
    // Both names have passed the file-name check, so the path stays inside the package's built-in
    // folder.
    auto path = PackageManager::StreamingRoot() / PackageFiles::BuiltinFolder / packageName / fileName;
    return std::filesystem::is_regular_file(path, ec);
}

InitializeParameters InitializeParameters::EditorSimulate(std::filesystem::path manifestPath)
{
    InitializeParameters p;
    p.playMode = EPlayMode::EditorSimulateMode;
    p.simulateManifestPath = std::move(manifestPath);
    return p;
}

InitializeParameters InitializeParameters::Offline(std::shared_ptr<IBundleLoadService> loader)
{
    InitializeParameters p;
    p.playMode = EPlayMode::OfflinePlayMode;
    p.bundleLoadService = std::move(loader);
    return p;
}

InitializeParameters InitializeParameters::Host(std::shared_ptr<IBundleLoadService> loader,
    std::shared_ptr<IBuiltinFileQuery> query, std::shared_ptr<IRemoteAddressService> remote)
{
    InitializeParameters p;
    p.playMode = EPlayMode::HostPlayMode;
    p.bundleLoadService = std::move(loader);
    p.builtinQueryService = std::move(query);
    p.remoteService = std::move(remote);
    return p;
}

// This mode takes no bundle loader, so bundleLoadService stays null.
InitializeParameters InitializeParameters::Web(std::shared_ptr<IBuiltinFileQuery> query,
    std::shared_ptr<IRemoteAddressService> remote)
{
    InitializeParameters p;
    p.playMode = EPlayMode::WebPlayMode;
    p.builtinQueryService = std::move(query);
    p.remoteService = std::move(remote);
    return p;
}

} // namespace Engine::Packages
