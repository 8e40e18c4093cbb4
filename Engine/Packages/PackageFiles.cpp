#include "Engine/Packages/PackageFiles.h"

#include "Engine/IO/AtomicFile.h"

#include <atomic>
#include <stdexcept>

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
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::filesystem::path UniqueTempPath(const std::filesystem::path& folder, std::string_view base)
{
    static std::atomic<uint64_t> counter{0};
    return folder / fmt::format(".{}.{}.{}.part", base, static_cast<long>(::getpid()), ++counter);
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes)
{
    if (auto written = IO::WriteFileAtomic(path, bytes, IO::MissingFolders::Create); !written)
        throw std::runtime_error(written.error());
}

} // namespace Engine::Packages
