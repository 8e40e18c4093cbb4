/*
 * Loads a bundle file into memory and looks up its entries by path. Both loads go through Read,
 * which returns its failure as a value; the callers log it, the asynchronous one only in its
 * completion step.
 */
#include "Engine/Packages/AssetBundle.h"

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Packages/FileHash.h"
#include "Engine/Core/WorkQueue.h"

namespace Engine {

Result<std::shared_ptr<AssetBundle>> AssetBundle::Read(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto body = IO::ReadFile(path, offset);
    if (!body)
        return Fail(body.error());
    // A CRC of 0 means that none is expected, so the check is skipped.
    if (crc != 0) {
        uint32_t actual = Packages::Crc32(*body);
        if (actual != crc)
            return Fail(fmt::format("bundle file {} fails its CRC check (expected {}, found {})", path, crc, actual));
    }
    auto parsed = Packages::BundleFormat::ReadBody(*body);
    if (!parsed)
        return Fail(fmt::format("bundle file {}: {}", path, parsed.error()));
    auto bundle = std::make_shared<AssetBundle>();
    bundle->name_ = std::move(parsed->name);
    bundle->entries_ = std::move(parsed->entries);
    return bundle;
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
    // The work step fills this shared result and the completion step reads it. The completion also
    // holds the request, which therefore lives on if the caller drops it.
    auto result = std::make_shared<Result<std::shared_ptr<AssetBundle>>>(Fail("not read yet"));
    WorkQueue::I().Run([path, crc, offset, result] { *result = Read(path, crc, offset); },
        [request, result] {
            if (*result) {
                request->assetBundle = std::move(*result).value();
            } else {
                request->error = result->error();
                Log::Error(request->error);
            }
            // Complete comes last, so that whoever it notifies finds the bundle or the error in
            // place.
            request->Complete();
        });
    return request;
}

// A linear search in which the first of equal paths wins. The pointer leads into entries_, so it
// dangles after Unload.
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
    // clear alone would keep the vector's capacity allocated.
    entries_.shrink_to_fit();
    unloaded_ = true;
}

} // namespace Engine
