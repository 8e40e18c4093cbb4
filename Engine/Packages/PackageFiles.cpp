/*
 * Builds the names of version, manifest and hash files, decides whether a text can stand as a
 * single path component, and makes temporary names; the atomic write is passed on to the IO layer.
 */
#include "Engine/Packages/PackageFiles.h"

#include "Engine/IO/AtomicFile.h"

#include <atomic>

#include <fmt/format.h>
#include <unistd.h>

namespace Engine::Packages {

std::string PackageFiles::VersionFile(std::string_view prefix, std::string_view package)
{
    return fmt::format("{}_{}.version", prefix, package);
}

std::string PackageFiles::ManifestFile(std::string_view prefix, std::string_view package, std::string_view version)
{
    return fmt::format("{}_{}_{}.json", prefix, package, version);
}

std::string PackageFiles::HashFile(std::string_view prefix, std::string_view package, std::string_view version)
{
    return fmt::format("{}_{}_{}.hash", prefix, package, version);
}

bool IsSafeFileName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    // Read as unsigned char, so UTF-8 bytes from 0x80 up are not taken for negative values below
    // 0x20 and refused.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::filesystem::path UniqueTempPath(const std::filesystem::path& folder, std::string_view base)
{
    // The process id separates running processes, the atomic counter separates calls and threads.
    // The first call with base "ui" in process 42 gives ".ui.42.1.part".
    static std::atomic<uint64_t> counter{0};
    return folder / fmt::format(".{}.{}.{}.part", base, static_cast<long>(::getpid()), ++counter);
}

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes)
{
    return IO::WriteFileAtomic(path, bytes, IO::MissingFolders::Create);
}

} // namespace Engine::Packages
