#pragma once
// Loads the content bundles, which carry leading filler bytes, by skipping them through the
// engine's load offset. Not a cipher: the filler only keeps the files from opening as plain
// bundles.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "Engine/Packages/PackageServices.h"

class AssetOffsetDecryptServices : public Engine::Packages::IBundleLoadService {
public:
    AssetOffsetDecryptServices() = default;

    std::shared_ptr<Engine::AssetBundle> LoadAssetBundle(const Engine::Packages::BundleFileInfo& fileInfo,
        std::shared_ptr<std::istream>& managedStream) override;
    std::shared_ptr<Engine::AssetBundleCreateRequest> LoadAssetBundleAsync(
        const Engine::Packages::BundleFileInfo& fileInfo, std::shared_ptr<std::istream>& managedStream) override;

private:
    // The filler's length: the text's length in UTF-16 code units. Both loads measure the
    // bundle's name, which is the same when the packer writes the filler and on every device
    // (the file's load path is not).
    static uint64_t GetFileOffset(const std::string& filePath);
};
