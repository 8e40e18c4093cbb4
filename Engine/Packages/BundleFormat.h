#pragma once
// The bundle file: leading filler bytes, then the body that the CRC covers.
//
//   filler   LeadingByteCount(bundle name) bytes, skipped by the loader through its offset
//   body     "ZBND", u32 format (1), u32 header length, header JSON, payload
//
// The filler length follows the bundle's name counted in UTF-16 code units: the name is the
// same at build time and on every device, unlike the file's load path. Integers are little
// endian. The header lists each entry's asset path, kind, and range in the payload.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Result.h"

namespace Engine::Packages {

enum class AssetKind { Bytes, Text, Template, Scene };

const char* AssetKindName(AssetKind kind);
// Fails on an unknown name.
Result<AssetKind> AssetKindFromName(std::string_view name);

struct BundleEntry {
    std::string path;
    AssetKind kind = AssetKind::Bytes;
    std::string data;
};

struct BundleFormat {
    // The number of UTF-16 code units of the text (invalid UTF-8 bytes count one each).
    static uint64_t LeadingByteCount(std::string_view bundleName);
    static std::string LeadingBytes(std::string_view bundleName);

    static std::string WriteBody(std::string_view bundleName, const std::vector<BundleEntry>& entries);
    // The whole file as it is stored: filler, then body.
    static std::string WriteFile(std::string_view bundleName, const std::vector<BundleEntry>& entries);

    struct Body {
        std::string name;
        std::vector<BundleEntry> entries;
    };
    // Fails with the reason when the body is not one of ours.
    static Result<Body> ReadBody(std::string_view body);
};

} // namespace Engine::Packages
