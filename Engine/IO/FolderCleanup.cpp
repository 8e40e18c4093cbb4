#include "Engine/IO/FolderCleanup.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

namespace Engine::IO {
namespace fs = std::filesystem;

namespace {

bool Within(const fs::path& root, const fs::path& candidate)
{
    auto c = candidate.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++c)
        if (c == candidate.end() || *r != *c)
            return false;
    return true;
}

// The user's home folder as HOME names it and as the user database has it.
std::vector<fs::path> HomeFolders()
{
    std::vector<fs::path> homes;
    if (const char* home = std::getenv("HOME"); home && *home)
        homes.emplace_back(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    // An entry larger than the buffer asks for a larger one.
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && *found->pw_dir)
        homes.emplace_back(found->pw_dir);
    return homes;
}

// Why `real` (a resolved folder) must never be emptied, whatever folder holds the app's data.
std::optional<std::string> Protected(const fs::path& real)
{
    if (real == real.root_path())
        return "it is the root folder";
    for (const auto& home : HomeFolders()) {
        std::error_code ec;
        if (fs::path resolved = fs::canonical(home, ec); !ec && resolved == real)
            return "it is the user's home folder";
    }
    return std::nullopt;
}

} // namespace

Status EmptyFolderWithin(const fs::path& folder, const fs::path& boundary)
{
    if (boundary.empty() || !boundary.is_absolute())
        return Fail(fmt::format("refusing to empty '{}': the app's data folder '{}' is not an absolute folder",
            folder.string(), boundary.string()));
    std::error_code ec;
    fs::path root = fs::canonical(boundary, ec);
    if (ec)
        return Fail(fmt::format("refusing to empty '{}': the app's data folder '{}': {}", folder.string(),
            boundary.string(), ec.message()));
    fs::path target = folder.lexically_normal();
    // "a/b/" and "a/b" are the same folder; without the last empty part the link test below
    // looks at the folder itself.
    if (!target.has_filename())
        target = target.parent_path();
    auto status = fs::symlink_status(target, ec);
    if (ec || !fs::is_directory(status))
        return Fail(fmt::format("refusing to empty '{}': {}", folder.string(),
            fs::is_symlink(status) ? "it is a link" : ec ? ec.message() : "it is not a folder"));
    fs::path real = fs::canonical(target, ec);
    if (ec || !Within(root, real))
        return Fail(fmt::format("refusing to empty '{}': it is not inside the app's data folder '{}'", folder.string(),
            root.string()));
    if (auto reason = Protected(real))
        return Fail(fmt::format("refusing to empty '{}': {}", folder.string(), *reason));

    std::vector<fs::path> folders, files;
    for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry's own kind: a link to a folder is a file here, and goes as a link.
        if (it->symlink_status(ec).type() == fs::file_type::directory)
            folders.push_back(it->path());
        else
            files.push_back(it->path());
    }
    if (ec)
        return Fail(fmt::format("cannot list '{}': {}", real.string(), ec.message()));
    for (const auto& sub : folders)
        if (fs::remove_all(sub, ec); ec)
            return Fail(fmt::format("cannot delete '{}': {}", sub.string(), ec.message()));
    for (const auto& file : files)
        if (fs::remove(file, ec); ec)
            return Fail(fmt::format("cannot delete '{}': {}", file.string(), ec.message()));
    return Ok();
}

} // namespace Engine::IO
