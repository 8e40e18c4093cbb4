#pragma once
// The manifest of one package version: its bundles (file name, size, CRC, hash, tags) and its
// assets by location with their asset path and bundle. Written by the packer as JSON, read
// here; Parse checks everything a later path or lookup relies on.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Packages/BundleFormat.h"

namespace Engine::Packages {

struct PackageBundle {
    std::string name;        // the bundle's name; its UTF-16 length is the leading-byte count
    std::string fileName;    // content hash + ".bundle"
    uint64_t size = 0;       // of the whole file
    uint32_t crc = 0;        // of the body after the leading bytes
    std::string hash;        // SHA-256 of the whole file, lower-case hexadecimal
    std::vector<std::string> tags;

    bool HasTag(std::string_view tag) const;
};

struct PackageAsset {
    std::string location;
    std::string path;
    size_t bundle = 0;       // index into bundles
    AssetKind kind = AssetKind::Bytes;
};

class PackageManifest {
public:
    static constexpr int Format = 1;

    std::string packageName;
    std::string packageVersion;
    std::vector<PackageBundle> bundles;
    std::vector<PackageAsset> assets;

    // Fails with the reason: bad JSON, a missing field, a file name that is not a plain name,
    // a duplicate, a bundle index out of range.
    static Result<PackageManifest> Parse(std::string_view json);
    std::string ToJson() const;

    // A location names an asset by its location or by its asset path.
    const PackageAsset* FindAsset(std::string_view location) const;

    // Builds the lookups; Parse calls it, a builder calls it after filling the lists. Fails on
    // a bundle name or a location listed twice.
    Status Index();

private:
    std::unordered_map<std::string, size_t> byLocation_;
    std::unordered_map<std::string, size_t> byPath_;
};

// A version text is used in file names: the same rules as a file name.
bool IsSafeVersion(std::string_view version);

// The version that a version file (stored, or the server's) holds: its text without the blanks
// and line breaks around it; a failure when that is not a safe version.
Result<std::string> ParseVersionText(std::string_view text);
// The manifest hash that a hash file holds: 64 lower-case hexadecimal digits, blanks and line
// breaks around them allowed; a failure for anything else.
Result<std::string> ParseHashText(std::string_view text);

} // namespace Engine::Packages
