/*
 * Opens, writes and closes a transfer's file, with one mutex around each step so that a Stop from
 * another thread falls between two writes. Stop is final: Open, Restart, Write and Close all fail
 * after it. An error stays in error_ until the next Open, refuses further writes and has the file
 * removed when the attempt is closed.
 */
#include "Engine/Net/Internal/FileSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace Engine::Net {

FileSink::~FileSink()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Result<uint64_t> FileSink::Open()
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return Fail("aborted");
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    error_ = 0;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (resume_ ? O_APPEND : O_TRUNC);
    fd_ = ::open(path_.c_str(), flags, 0644);
    if (fd_ < 0)
        return Fail(fmt::format("cannot open {}: {}", path_, std::strerror(errno)));
    opened_ = true;
    if (!resume_)
        return uint64_t{0};
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return Fail(fmt::format("cannot open {}: {}", path_, std::strerror(errno)));
    // With 1000 bytes kept from before, this returns 1000 and O_APPEND puts the next byte right
    // after them.
    return static_cast<uint64_t>(st.st_size);
}

bool FileSink::Restart()
{
    std::lock_guard lock(mutex_);
    if (stopped_ || fd_ < 0)
        return false;
    if (::ftruncate(fd_, 0) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool FileSink::Write(const char* data, size_t size)
{
    std::lock_guard lock(mutex_);
    if (stopped_ || fd_ < 0 || error_ != 0)
        return false;
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in; error_ must not stay 0 after
            // a failure.
            error_ = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FileSink::Close(End end)
{
    std::lock_guard lock(mutex_);
    // Stop has already closed the file and settled whether it stays; false makes even a whole body
    // count as a failure.
    if (stopped_)
        return false;
    // An empty file is nothing to go on from.
    bool empty = false;
    if (fd_ >= 0) {
        struct stat st {};
        empty = ::fstat(fd_, &st) == 0 && st.st_size == 0;
        if (::close(fd_) != 0 && error_ == 0)
            error_ = errno ? errno : EIO;
        fd_ = -1;
    }
    // A second Close after a failed one finds error_ still set, so it keeps nothing either.
    bool keep = error_ == 0 && (end == End::Whole || (end == End::Partial && resume_ && !empty));
    if (!keep)
        Remove();
    return keep;
}

void FileSink::Stop()
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    stopped_ = true;
    bool empty = false;
    if (fd_ >= 0) {
        struct stat st {};
        empty = ::fstat(fd_, &st) == 0 && st.st_size == 0;
        ::close(fd_);
        fd_ = -1;
    }
    if (!resume_ || error_ != 0 || empty)
        Remove();
}

void FileSink::Remove()
{
    if (opened_)
        std::remove(path_.c_str());
}

std::string FileSink::ErrorText() const
{
    std::lock_guard lock(mutex_);
    return fmt::format("cannot write {}: {}", path_, std::strerror(error_ ? error_ : EIO));
}

} // namespace Engine::Net
