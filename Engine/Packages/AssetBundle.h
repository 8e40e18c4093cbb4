#pragma once
// A loaded content bundle: the assets of one bundle file, read from a byte offset into the
// file and checked against the expected CRC of what follows the offset.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Core/Result.h"
#include "Engine/Packages/BundleFormat.h"

namespace Engine {

class AssetBundleCreateRequest;

class AssetBundle {
public:
    // None, with an error line, when the file cannot be read, is shorter than the offset, does
    // not match a non-zero CRC or is not a bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
    // The same read on a worker thread; the request completes on the main thread.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path, uint32_t crc = 0,
        uint64_t offset = 0);

    const std::string& name() const { return name_; }
    const Packages::BundleEntry* Find(std::string_view assetPath) const;
    bool Contains(std::string_view assetPath) const { return Find(assetPath) != nullptr; }
    // Drops the bundle's contents; assets made from it stay valid.
    void Unload();
    bool unloaded() const { return unloaded_; }

    // The read both loads share.
    static Result<std::shared_ptr<AssetBundle>> Read(const std::string& path, uint32_t crc, uint64_t offset);

private:
    std::string name_;
    std::vector<Packages::BundleEntry> entries_;
    bool unloaded_ = false;
};

class AssetBundleCreateRequest : public AsyncOperation {
public:
    std::shared_ptr<AssetBundle> assetBundle;
    std::string error;
};

} // namespace Engine
