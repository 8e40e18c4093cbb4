#include "Engine/IO/FolderCleanup.h"

#include <fmt/format.h>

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
