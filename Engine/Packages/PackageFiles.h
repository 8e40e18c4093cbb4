#pragma once
// Names of a package's files and the file operations the packer and the runtime share. Every
// name that comes from a manifest or a server passes IsSafeFileName before it touches a path.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::Packages {

struct PackageFiles {
    static constexpr const char* DefaultPrefix = "PackageManifest";
    // The built-in copy lives in <streaming>/BuiltinFiles/<package>/, the sandbox in
    // <persistent>/Packages/<package>/ with its Manifests, Cache and Temp folders.
    static constexpr const char* BuiltinFolder = "BuiltinFiles";
    static constexpr const char* SandboxFolder = "Packages";

    // prefix + "_" + package + ".version": holds the package's version text.
    static std::string VersionFile(std::string_view prefix, std::string_view package);
    // prefix + "_" + package + "_" + version + ".json": the manifest of one version.
    static std::string ManifestFile(std::string_view prefix, std::string_view package, std::string_view version);
    // The manifest's SHA-256 in hexadecimal, next to it.
    static std::string HashFile(std::string_view prefix, std::string_view package, std::string_view version);
};

// A plain file name: not empty, no path separator, no "..", no control character, not "." and
// not starting with a dot (so it can never name a hidden or temporary file of ours).
bool IsSafeFileName(std::string_view name);

// Writes through a temporary file in the same folder and renames it over the target, so a
// reader (or the next launch after a kill) sees the old file or the new one, never a part.
// Creates the missing folders on the way. Fails with the reason, leaving no temporary file behind.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// A temporary name that no other writer of this process or an earlier one will pick.
std::filesystem::path UniqueTempPath(const std::filesystem::path& folder, std::string_view base);

} // namespace Engine::Packages
