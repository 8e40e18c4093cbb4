#pragma once
// Builds a package from a source folder: every file is an asset whose location is its path
// relative to the folder without the last extension, and whose asset path is the relative
// path itself. The optional "package.json" of the folder names the package, its version and
// the bundle rules:
//
//   {"package": "DefaultPackage", "version": "1.0.0", "defaultTags": ["Main"],
//    "bundles": [{"name": "ui", "paths": ["UI/"], "tags": ["Main"], "separately": false}]}
//
// A file goes to the first rule whose path prefix it starts with ("separately" gives each of
// its files a bundle of its own); a file no rule takes goes to the bundle of its top folder.
// Extensions: .prefab object templates, .scene scenes, .txt .json .xml .csv text, the rest bytes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManifest.h"

namespace Engine::Packages {

// Content that a build step makes instead of reading it from the source folder (for example a
// compressed database or a signed image); it is packed as if it were a file at that path.
struct GeneratedAsset {
    std::string relative;   // "Config/Config.bytes", with "/" separators
    std::string data;
};

struct PackageBuildOptions {
    std::filesystem::path source;
    std::filesystem::path output;            // the server folder: output/<package>/...
    std::optional<std::filesystem::path> streaming;   // built-in copy: streaming/<builtin>/<package>/...
    std::optional<std::string> packageName;  // overrides package.json
    std::optional<std::string> version;      // overrides package.json
    // Bundles with one of these tags go into the built-in copy; empty: every bundle.
    std::vector<std::string> builtinTags;
    std::string manifestPrefix = PackageFiles::DefaultPrefix;
    // Added by build steps; a path that a source file has too is an error.
    std::vector<GeneratedAsset> generated;
};

struct PackageBuildResult {
    PackageManifest manifest;
    std::filesystem::path packageFolder;
    uint64_t totalBytes = 0;
};

class PackageBuilder {
public:
    // Fails with the reason (unreadable source, bad package.json, a name that cannot be a file
    // name, two files with one location, a file that cannot be written).
    static Result<PackageBuildResult> Build(const PackageBuildOptions& options);
};

} // namespace Engine::Packages
