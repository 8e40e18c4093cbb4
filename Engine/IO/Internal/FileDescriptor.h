#pragma once
// The POSIX plumbing of the file reader and the atomic writer: an open descriptor, closed when
// it goes out of scope, and the failure text of a call on a file.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Engine/Core/Result.h"

namespace Engine::IO {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    // Gives up ownership, so that the caller can close it and see the result.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// "<what> '<path>': <the system's reason>".
inline Failure FileFailure(std::string_view what, const std::filesystem::path& path, int error)
{
    return Fail(fmt::format("{} '{}': {}", what, path.string(), std::strerror(error)));
}

} // namespace Engine::IO
