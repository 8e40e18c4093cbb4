/*
 * Turns manifest JSON into a checked PackageManifest and back, and looks up assets in it. Parse
 * reads the bundles, then the assets that refer to them by position, and refuses the whole
 * manifest at the first bad entry; Index then rejects duplicates and fills the two lookup maps
 * FindAsset depends on. The maps hold positions in the asset list, so Index must run again after
 * that list changes. Two small parsers handle the version and hash files kept beside a manifest.
 */
#include "Engine/Packages/PackageManifest.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Packages/PackageFiles.h"

namespace Engine::Packages {

bool PackageBundle::HasTag(std::string_view tag) const
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

bool IsSafeVersion(std::string_view version)
{
    // The version is a part of the manifest's and hash file's names, so it follows the file name
    // rules: "1.0.0" passes, "1..0" and "1/0" do not.
    return IsSafeFileName(version);
}

namespace {

bool IsHexHash(std::string_view text)
{
    // SHA-256 has 32 bytes, hence 64 digits. Upper-case digits are refused, so each hash has just
    // one accepted spelling.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos)
        return {};
    // For " 1.0\n" the first kept character is at 1 and the last at 3, so the length is 3 + 1 - 1
    // = 3. A text of blanks alone has returned empty above, and both callers refuse that.
    return text.substr(start, text.find_last_not_of(blanks) + 1 - start);
}

} // namespace

Result<std::string> ParseVersionText(std::string_view text)
{
    text = TrimBlanks(text);
    if (!IsSafeVersion(text))
        return Fail("a version file holds no usable version");
    return std::string(text);
}

Result<std::string> ParseHashText(std::string_view text)
{
    text = TrimBlanks(text);
    if (!IsHexHash(text))
        return Fail("a hash file holds no SHA-256 hash");
    return std::string(text);
}

Result<PackageManifest> PackageManifest::Parse(std::string_view json)
{
    namespace J = Engine::Json;
    auto j = J::Parse(json);
    if (!j)
        return Fail(fmt::format("bad manifest: {}", j.error()));
    auto read = J::ReadOrFail("bad manifest: ", [&]() -> Result<PackageManifest> {
        PackageManifest m;
        // Checked before the other members, so a manifest of another format is reported as such
        // and not as one with a missing member.
        if (auto format = J::Require<int64_t>(*j, "format"); format != Format)
            return Fail(fmt::format("unsupported manifest format {}", format));
        m.packageName = J::Require<std::string>(*j, "package");
        m.packageVersion = J::Require<std::string>(*j, "version");
        if (!IsSafeFileName(m.packageName))
            return Fail(fmt::format("bad package name \"{}\"", m.packageName));
        if (!IsSafeVersion(m.packageVersion))
            return Fail(fmt::format("bad package version \"{}\"", m.packageVersion));
        // The cache is keyed by file name, so two bundles with one file name would be taken for
        // the same download.
        std::unordered_set<std::string> files;
        const auto& bundles = J::ArrayMember(*j, "bundles");
        for (size_t i = 0; i < bundles.size(); ++i) {
            const auto& b = bundles[i];
            const std::string at = J::PathOf("bundles", i);
            PackageBundle bundle;
            bundle.name = J::Require<std::string>(b, "name", at);
            bundle.fileName = J::Require<std::string>(b, "file", at);
            bundle.size = J::Require<uint64_t>(b, "size", at);
            bundle.crc = J::Require<uint32_t>(b, "crc", at);
            bundle.hash = J::Require<std::string>(b, "hash", at);
            bundle.tags = J::Require<std::vector<std::string>>(b, "tags", at);
            if (!IsSafeFileName(bundle.fileName))
                return Fail(fmt::format("bundle file name \"{}\" is not a plain file name", bundle.fileName));
            if (!IsHexHash(bundle.hash))
                return Fail(fmt::format("bundle \"{}\" has a bad hash", bundle.name));
            if (!files.insert(bundle.fileName).second)
                return Fail(fmt::format("bundle file \"{}\" is listed twice", bundle.fileName));
            m.bundles.push_back(std::move(bundle));
        }
        const auto& assets = J::ArrayMember(*j, "assets");
        for (size_t i = 0; i < assets.size(); ++i) {
            const auto& a = assets[i];
            const std::string at = J::PathOf("assets", i);
            PackageAsset asset;
            asset.location = J::Require<std::string>(a, "location", at);
            asset.path = J::Require<std::string>(a, "path", at);
            auto bundle = J::Require<uint64_t>(a, "bundle", at);
            auto kind = AssetKindFromName(J::Require<std::string>(a, "kind", at));
            if (!kind)
                return Fail(fmt::format("bad manifest: {}", kind.error()));
            asset.kind = *kind;
            // Bundles must have been read by now, as this is checked against their count: with two
            // bundles, 0 and 1 pass and 2 fails. The comparison is made on the 64-bit value,
            // before the cast could shorten it.
            if (bundle >= m.bundles.size())
                return Fail(fmt::format("asset \"{}\" names a bundle that does not exist", asset.location));
            asset.bundle = static_cast<size_t>(bundle);
            m.assets.push_back(std::move(asset));
        }
        return m;
    });
    if (!read)
        return read;
    // Positions, unlike pointers, stay right when the manifest is moved or copied out to the
    // caller.
    if (auto indexed = read->Index(); !indexed)
        return Fail(indexed.error());
    return read;
}

Status PackageManifest::Index()
{
    byLocation_.clear();
    byPath_.clear();
    // Holds views of the bundles' own names, which works because the list does not change during
    // this call.
    std::unordered_set<std::string_view> names;
    for (size_t i = 0; i < bundles.size(); ++i)
        if (!names.insert(bundles[i].name).second)
            return Fail(fmt::format("bundle name \"{}\" is listed twice", bundles[i].name));
    for (size_t i = 0; i < assets.size(); ++i) {
        if (!byLocation_.emplace(assets[i].location, i).second)
            return Fail(fmt::format("location \"{}\" is listed twice", assets[i].location));
        // A repeated path is no error, unlike a repeated location: emplace keeps the first entry,
        // so with one path at positions 3 and 7 a lookup gives 3.
        byPath_.emplace(assets[i].path, i);
    }
    return Ok();
}

std::string PackageManifest::ToJson() const
{
    // Member names must match those Parse requires, or a written manifest cannot be read back. The
    // JSON object sorts its keys, so equal content gives equal text; the lookup maps are left out
    // because Parse rebuilds them.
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
    // A location wins over a path when the same text is one asset's location and another's path.
    // The pointer refers into the asset list, so it holds only until that list changes or the
    // manifest goes away; before Index has run, nothing is found.
    std::string key(location);
    if (auto it = byLocation_.find(key); it != byLocation_.end())
        return &assets[it->second];
    if (auto it = byPath_.find(key); it != byPath_.end())
        return &assets[it->second];
    return nullptr;
}

} // namespace Engine::Packages
