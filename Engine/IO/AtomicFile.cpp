#include "Engine/IO/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace Engine::IO {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error)
{
    throw std::system_error(error, std::generic_category(), what + " '" + path.string() + "'");
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

template <class Out>
Out ReadAll(const std::filesystem::path& path)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        Fail("cannot open", path, errno);
    Out out;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot read", path, errno);
        }
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

void WriteFully(int fd, const uint8_t* data, size_t size, const std::filesystem::path& path)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write", path, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path) { return ReadAll<std::vector<uint8_t>>(path); }

std::string ReadAllText(const std::filesystem::path& path) { return ReadAll<std::string>(path); }

void WriteAllBytesAtomic(const std::filesystem::path& path, std::span<const uint8_t> data)
{
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            Fail("cannot create the folder of", path, ec.value());
    }
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(::getpid());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        Fail("cannot create", temp, errno);
    try {
        WriteFully(fd.get(), data.data(), data.size(), temp);
        if (::fsync(fd.get()) != 0)
            Fail("cannot flush", temp, errno);
        if (::close(fd.release()) != 0)
            Fail("cannot close", temp, errno);
        if (::rename(temp.c_str(), path.c_str()) != 0)
            Fail("cannot replace", path, errno);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
    // The rename itself must reach the disk too, or a crash could bring the old file back.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void WriteAllTextAtomic(const std::filesystem::path& path, std::string_view text)
{
    WriteAllBytesAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace Engine::IO
