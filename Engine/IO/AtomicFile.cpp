/*
 * Replaces a file's content by way of a temporary sibling. WriteFileAtomic creates the folder if
 * asked and opens the sibling, WriteAndReplace fills, flushes, closes and renames it, and the
 * folder is flushed last. The order matters: a rename ahead of the flush could leave the target's
 * name on incomplete data after a crash.
 */
#include "Engine/IO/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "Engine/IO/Internal/FileDescriptor.h"

namespace Engine::IO {
namespace {

// One write may take fewer bytes than offered: if 4 of 10 are taken, the view shrinks to the last
// 6 and the loop goes round again. Empty input succeeds without a call.
Status WriteFully(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileFailure("cannot write", path, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return Ok();
}

// Writes, flushes and closes the temporary file, then renames it over the target.
Status WriteAndReplace(FileDescriptor fd, const std::filesystem::path& temp, const std::filesystem::path& path,
                       std::string_view bytes)
{
    if (auto written = WriteFully(fd.get(), bytes, temp); !written)
        return written;
    if (::fsync(fd.get()) != 0)
        return FileFailure("cannot flush", temp, errno);
    // release() gives up the descriptor first, so the destructor does not close the same number
    // again, even when this close reports an error.
    if (::close(fd.release()) != 0)
        return FileFailure("cannot close", temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return FileFailure("cannot replace", path, errno);
    return Ok();
}

} // namespace

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, MissingFolders folders)
{
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && folders == MissingFolders::Create) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return FileFailure("cannot create the folder of", path, ec.value());
    }
    std::filesystem::path temp = path;
    // The process id keeps two processes that write the same target from sharing a temporary file.
    temp += ".tmp" + std::to_string(::getpid());
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        return FileFailure("cannot create", path, errno);
    if (auto replaced = WriteAndReplace(std::move(fd), temp, path, bytes); !replaced) {
        // A separate error code, so that a failed removal does not hide why the write failed.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return replaced;
    }
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The target is already replaced here, so a folder that cannot be opened does not turn the
    // write into a failure.
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return Ok();
}

} // namespace Engine::IO
