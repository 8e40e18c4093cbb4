/*
 * Opens bundles from their files at an offset computed from the bundle's name, at once or through
 * a request. Both ways must use the same offset, so both take it from GetFileOffset; a bundle
 * renamed after packing would be read from the wrong place.
 */
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetOffsetDecryptServices.h"

#include "Engine/Packages/AssetBundle.h"
#include "Engine/Packages/BundleFormat.h"

using Engine::Packages::BundleFileInfo;

std::shared_ptr<Engine::AssetBundle> AssetOffsetDecryptServices::LoadAssetBundle(const BundleFileInfo& fileInfo,
    std::shared_ptr<std::istream>& managedStream)
{
    // The bundle is read straight from its path, so there is no stream for the caller to keep;
    // clearing the reference tells it so.
    managedStream = nullptr;
    return Engine::AssetBundle::LoadFromFile(fileInfo.FileLoadPath, fileInfo.FileLoadCRC, GetFileOffset(fileInfo.BundleName));
}

std::shared_ptr<Engine::AssetBundleCreateRequest> AssetOffsetDecryptServices::LoadAssetBundleAsync(
    const BundleFileInfo& fileInfo, std::shared_ptr<std::istream>& managedStream)
{
    managedStream = nullptr;
    return Engine::AssetBundle::LoadFromFileAsync(fileInfo.FileLoadPath, fileInfo.FileLoadCRC,
        GetFileOffset(fileInfo.BundleName));
}

uint64_t AssetOffsetDecryptServices::GetFileOffset(const std::string& filePath)
{
    return Engine::Packages::BundleFormat::LeadingByteCount(filePath);
}
