#include "Engine/Packages/PackageManifest.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Packages/PackageFiles.h"

namespace Engine::Packages {

bool PackageBundle::HasTag(std::string_view tag) const
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool IsSafeVersion(std::string_view version)
{
    return IsSafeFileName(version);
}

namespace {

bool IsHexHash(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

PackageManifest PackageManifest::Parse(std::string_view json)
{
    PackageManifest m;
    try {
        auto j = nlohmann::json::parse(json);
        if (j.at("format").get<int>() != Format)
            throw ManifestError(fmt::format("unsupported manifest format {}", j.at("format").dump()));
        m.packageName = j.at("package").get<std::string>();
        m.packageVersion = j.at("version").get<std::string>();
        if (!IsSafeFileName(m.packageName))
            throw ManifestError(fmt::format("bad package name \"{}\"", m.packageName));
        if (!IsSafeVersion(m.packageVersion))
            throw ManifestError(fmt::format("bad package version \"{}\"", m.packageVersion));
        std::unordered_set<std::string> files;
        for (const auto& b : j.at("bundles")) {
            PackageBundle bundle;
            bundle.name = b.at("name").get<std::string>();
            bundle.fileName = b.at("file").get<std::string>();
            bundle.size = b.at("size").get<uint64_t>();
            bundle.crc = b.at("crc").get<uint32_t>();
            bundle.hash = b.at("hash").get<std::string>();
            bundle.tags = b.at("tags").get<std::vector<std::string>>();
            if (!IsSafeFileName(bundle.fileName))
                throw ManifestError(fmt::format("bundle file name \"{}\" is not a plain file name", bundle.fileName));
            if (!IsHexHash(bundle.hash))
                throw ManifestError(fmt::format("bundle \"{}\" has a bad hash", bundle.name));
            if (!files.insert(bundle.fileName).second)
                throw ManifestError(fmt::format("bundle file \"{}\" is listed twice", bundle.fileName));
            m.bundles.push_back(std::move(bundle));
        }
        for (const auto& a : j.at("assets")) {
            PackageAsset asset;
            asset.location = a.at("location").get<std::string>();
            asset.path = a.at("path").get<std::string>();
            asset.bundle = a.at("bundle").get<size_t>();
            asset.kind = AssetKindFromName(a.at("kind").get<std::string>());
            if (asset.bundle >= m.bundles.size())
                throw ManifestError(fmt::format("asset \"{}\" names a bundle that does not exist", asset.location));
            m.assets.push_back(std::move(asset));
        }
    } catch (const nlohmann::json::exception& e) {
        throw ManifestError(fmt::format("bad manifest: {}", e.what()));
    } catch (const BundleFormatError& e) {
        throw ManifestError(fmt::format("bad manifest: {}", e.what()));
    }
    m.Index();
    return m;
}

void PackageManifest::Index()
{
    byLocation_.clear();
    byPath_.clear();
    std::unordered_set<std::string_view> names;
    for (size_t i = 0; i < bundles.size(); ++i)
        if (!names.insert(bundles[i].name).second)
            throw ManifestError(fmt::format("bundle name \"{}\" is listed twice", bundles[i].name));
    for (size_t i = 0; i < assets.size(); ++i) {
        if (!byLocation_.emplace(assets[i].location, i).second)
            throw ManifestError(fmt::format("location \"{}\" is listed twice", assets[i].location));
        byPath_.emplace(assets[i].path, i);
    }
}

std::string PackageManifest::ToJson() const
{
    nlohmann::json j;
    j["format"] = Format;
    j["package"] = packageName;
    j["version"] = packageVersion;
    j["bundles"] = nlohmann::json::array();
    for (const auto& b : bundles)
        j["bundles"].push_back({{"name", b.name}, {"file", b.fileName}, {"size", b.size}, {"crc", b.crc},
            {"hash", b.hash}, {"tags", b.tags}});
    j["assets"] = nlohmann::json::array();
    for (const auto& a : assets)
        j["assets"].push_back({{"location", a.location}, {"path", a.path}, {"bundle", a.bundle}, {"kind", AssetKindName(a.kind)}});
    return j.dump(1);
}

const PackageAsset* PackageManifest::FindAsset(std::string_view location) const
{
    std::string key(location);
    if (auto it = byLocation_.find(key); it != byLocation_.end())
        return &assets[it->second];
    if (auto it = byPath_.find(key); it != byPath_.end())
        return &assets[it->second];
    return nullptr;
}

} // namespace Engine::Packages
