/*
 * Reads files through one loop, ReadToEnd, which hands each block to a callback: ReadFile appends
 * the blocks to a string, ReadFileBlocks counts them and passes them on. Both take an owning
 * descriptor from Open, so the file is closed on every return path.
 */
#include "Engine/IO/FileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "Engine/IO/Internal/FileDescriptor.h"

namespace Engine::IO {
namespace {

// Reads from the descriptor's current position to the end of the file, block by block.
Status ReadToEnd(int fd, const std::filesystem::path& path, const std::function<void(std::string_view)>& consume)
{
    // The buffer is reused for each block, so a view passed to consume holds its bytes only during
    // that call.
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileFailure("cannot read", path, errno);
        }
        // Only a read of zero bytes means the end; a block shorter than the buffer does not stop
        // the loop.
        if (n == 0)
            return Ok();
        consume(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

Result<FileDescriptor> Open(const std::filesystem::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return FileFailure("cannot open", path, errno);
    return fd;
}

} // namespace

Result<std::string> ReadFile(const std::filesystem::path& path, uint64_t offset)
{
    auto fd = Open(path);
    if (!fd)
        return Fail(fd.error());
    struct stat st{};
    if (::fstat(fd->get(), &st) != 0)
        return FileFailure("cannot inspect", path, errno);
    auto size = static_cast<uint64_t>(st.st_size);
    // Must come before the subtraction below: the values are unsigned, so offset 12 in a 10-byte
    // file would wrap to a huge size. Offset 10 passes and gives an empty string.
    if (offset > size)
        return Fail(fmt::format("'{}' is shorter than the offset {} ({} bytes)", path.string(), offset, size));
    if (offset > 0 && ::lseek(fd->get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        return FileFailure("cannot seek in", path, errno);
    std::string bytes;
    // The size is only a reservation. Reading runs to the actual end, even if the file has grown
    // since fstat.
    bytes.reserve(static_cast<size_t>(size - offset));
    if (auto read = ReadToEnd(fd->get(), path, [&](std::string_view block) { bytes.append(block); }); !read)
        return Fail(read.error());
    return bytes;
}

Result<uint64_t> ReadFileBlocks(const std::filesystem::path& path,
                                const std::function<void(std::string_view block)>& consume)
{
    auto fd = Open(path);
    if (!fd)
        return Fail(fd.error());
    uint64_t total = 0;
    auto read = ReadToEnd(fd->get(), path, [&](std::string_view block) {
        total += block.size();
        consume(block);
    });
    // The count is dropped on an error, but consume has already seen the blocks before it.
    if (!read)
        return Fail(read.error());
    return total;
}

} // namespace Engine::IO
