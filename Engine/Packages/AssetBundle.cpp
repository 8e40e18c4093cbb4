#include "Engine/Packages/AssetBundle.h"

#include <fstream>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Packages/FileHash.h"
#include "Engine/Core/WorkQueue.h"

namespace Engine {

Result<std::shared_ptr<AssetBundle>> AssetBundle::Read(const std::string& path, uint32_t crc, uint64_t offset)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Fail(fmt::format("cannot open bundle file {}", path));
    auto size = static_cast<uint64_t>(in.tellg());
    if (offset > size)
        return Fail(fmt::format("bundle file {} is shorter than its offset {}", path, offset));
    std::string body(size - offset, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    if (!in)
        return Fail(fmt::format("cannot read bundle file {}", path));
    if (crc != 0) {
        uint32_t actual = Packages::Crc32(body);
        if (actual != crc)
            return Fail(fmt::format("bundle file {} fails its CRC check (expected {}, found {})", path, crc, actual));
    }
    try {
        auto parsed = Packages::BundleFormat::ReadBody(body);
        auto bundle = std::make_shared<AssetBundle>();
        bundle->name_ = std::move(parsed.name);
        bundle->entries_ = std::move(parsed.entries);
        return bundle;
    } catch (const Packages::BundleFormatError& e) {
        return Fail(fmt::format("bundle file {}: {}", path, e.what()));
    }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto bundle = Read(path, crc, offset);
    if (!bundle) {
        Log::Error(bundle.error());
        return nullptr;
    }
    return std::move(bundle).value();
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto request = std::make_shared<AssetBundleCreateRequest>();
    auto result = std::make_shared<Result<std::shared_ptr<AssetBundle>>>(Fail("not read yet"));
    WorkQueue::I().Run([path, crc, offset, result] { *result = Read(path, crc, offset); },
        [request, result] {
            if (*result) {
                request->assetBundle = std::move(*result).value();
            } else {
                request->error = result->error();
                Log::Error(request->error);
            }
            request->Complete();
        });
    return request;
}

const Packages::BundleEntry* AssetBundle::Find(std::string_view assetPath) const
{
    for (const auto& e : entries_)
        if (e.path == assetPath)
            return &e;
    return nullptr;
}

void AssetBundle::Unload()
{
    entries_.clear();
    entries_.shrink_to_fit();
    unloaded_ = true;
}

} // namespace Engine
