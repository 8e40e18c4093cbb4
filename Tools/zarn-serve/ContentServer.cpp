#include "Tools/zarn-serve/ContentServer.h"

#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Zarn::Tools {
namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 64 * 1024;

struct FaultRule {
    ServeFault fault = ServeFault::None;
    int remaining = -1;
};

// An open file read at the offsets the reply asks for.
struct OpenFile {
    int fd = -1;
    explicit OpenFile(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    ssize_t Read(char* buffer, size_t size, size_t offset) const
    {
        return ::pread(fd, buffer, size, static_cast<off_t>(offset));
    }
};

std::vector<std::string> Segments(std::string_view path)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos)
            j = path.size();
        std::string_view seg = path.substr(i, j - i);
        if (!seg.empty() && seg != ".")
            out.emplace_back(seg);
        i = j + 1;
    }
    return out;
}

bool Inside(const fs::path& root, const fs::path& candidate)
{
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c)
        if (c == candidate.end() || *r != *c)
            return false;
    return true;
}

} // namespace

struct ContentServer::Impl {
    fs::path root;
    Options options;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::string, FaultRule> faults;
    std::map<std::string, int> counts;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<bool> listenEnded{false};

    Impl(fs::path r, Options o) : root(std::move(r)), options(o) {}

    // Sleeps for the time given or until the server stops; returns false when it stops.
    bool Sleep(double seconds)
    {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    ServeFault Take(const std::string& key)
    {
        std::lock_guard lock(mutex);
        ++counts[key];
        auto it = faults.find(key);
        if (it == faults.end())
            return ServeFault::None;
        ServeFault fault = it->second.fault;
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            faults.erase(it);
        return fault;
    }

    void Enter()
    {
        int now = ++active;
        int seen = maxActive.load();
        while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {}
    }

    void Leave() { --active; }

    void Handle(const httplib::Request& req, httplib::Response& res)
    {
        Enter();
        bool streaming = false;
        struct Exit {
            Impl* impl;
            bool* streaming;
            ~Exit()
            {
                if (!*streaming)
                    impl->Leave();
            }
        } exit{this, &streaming};

        auto file = Resolve(root, req.path);
        if (!file) {
            res.status = 403;
            res.set_content("forbidden\n", "text/plain");
            return;
        }
        ServeFault fault = Take(Normalise(req.path));
        if (fault == ServeFault::NotFound) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        if (fault == ServeFault::Unavailable) {
            res.status = 503;
            res.set_content("unavailable\n", "text/plain");
            return;
        }
        std::error_code ec;
        if (!fs::is_regular_file(*file, ec)) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        auto opened = std::make_shared<OpenFile>(*file);
        uint64_t size = fs::file_size(*file, ec);
        if (opened->fd < 0 || ec) {
            res.status = 500;
            res.set_content("cannot read\n", "text/plain");
            return;
        }
        streaming = true;
        res.status = 200;
        res.set_content_provider(static_cast<size_t>(size), "application/octet-stream",
            [this, opened, size, fault](size_t offset, size_t length, httplib::DataSink& sink) {
                return Provide(*opened, size, fault, offset, length, sink);
            },
            [this](bool) { Leave(); });
    }

    bool Provide(const OpenFile& file, uint64_t size, ServeFault fault, size_t offset, size_t length, httplib::DataSink& sink)
    {
        if (fault == ServeFault::Stall) {
            Sleep(options.stallSeconds);
            return false;
        }
        size_t limit = offset + length;
        if (fault == ServeFault::Truncate) {
            limit = std::min<size_t>(limit, static_cast<size_t>(size / 2));
            if (offset >= limit)
                return false;
        }
        size_t want = std::min(kChunk, limit - offset);
        if (fault == ServeFault::Slow) {
            want = 1;
            if (!Sleep(options.slowByteSeconds))
                return false;
        }
        std::vector<char> buffer(want);
        ssize_t got = file.Read(buffer.data(), want, offset);
        if (got <= 0)
            return false;
        if (fault == ServeFault::Corrupt) {
            size_t middle = static_cast<size_t>(size / 2);
            if (middle >= offset && middle < offset + static_cast<size_t>(got))
                buffer[middle - offset] = static_cast<char>(~buffer[middle - offset]);
        }
        return sink.write(buffer.data(), static_cast<size_t>(got));
    }
};

ContentServer::ContentServer(fs::path root) : ContentServer(std::move(root), Options{}) {}

ContentServer::ContentServer(fs::path root, Options options)
    : impl_(std::make_unique<Impl>(std::move(root), options))
{
}

ContentServer::~ContentServer()
{
    Stop();
}

int ContentServer::Start(int port)
{
    Impl& m = *impl_;
    std::error_code ec;
    if (!fs::is_directory(m.root, ec))
        throw std::runtime_error("not a folder: " + m.root.string());
    m.root = fs::canonical(m.root);
    size_t threads = m.options.threads;
    m.server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Idle kept-alive connections hold a serving thread; let them go soon.
    m.server.set_keep_alive_timeout(1);
    m.server.Get(".*", [&m](const httplib::Request& req, httplib::Response& res) { m.Handle(req, res); });
    const char* host = "127.0.0.1";
    if (port == 0)
        m.port = m.server.bind_to_any_port(host);
    else
        m.port = m.server.bind_to_port(host, port) ? port : -1;
    if (m.port <= 0)
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port));
    m.thread = std::thread([&m] {
        m.server.listen_after_bind();
        m.listenEnded = true;
    });
    // stop() only reaches a server that already runs its accept loop; a Stop right after
    // Start would otherwise leave the thread blocked in accept for good.
    for (int i = 0; i < 5000 && !m.server.is_running() && !m.listenEnded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m.server.is_running()) {
        Stop();
        throw std::runtime_error("cannot serve 127.0.0.1:" + std::to_string(m.port));
    }
    return m.port;
}

void ContentServer::Stop()
{
    Impl& m = *impl_;
    {
        std::lock_guard lock(m.mutex);
        m.stopping = true;
    }
    m.wake.notify_all();
    if (m.thread.joinable()) {
        m.server.stop();
        m.thread.join();
    }
}

int ContentServer::port() const
{
    return impl_->port;
}

std::string ContentServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void ContentServer::SetFault(std::string_view path, ServeFault fault, int times)
{
    std::lock_guard lock(impl_->mutex);
    std::string key = Normalise(path);
    if (fault == ServeFault::None || times == 0)
        impl_->faults.erase(key);
    else
        impl_->faults[key] = FaultRule{fault, times};
}

void ContentServer::ClearFaults()
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

int ContentServer::requests(std::string_view path) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->counts.find(Normalise(path));
    return it == impl_->counts.end() ? 0 : it->second;
}

int ContentServer::maxActive() const
{
    return impl_->maxActive.load();
}

std::string ContentServer::Normalise(std::string_view path)
{
    std::string out;
    for (const auto& seg : Segments(path)) {
        if (!out.empty())
            out += '/';
        out += seg;
    }
    return out;
}

std::optional<fs::path> ContentServer::Resolve(const fs::path& root, std::string_view requestPath)
{
    fs::path relative;
    for (const auto& seg : Segments(requestPath)) {
        if (seg == ".." || seg.find('\0') != std::string::npos)
            return std::nullopt;
        relative /= seg;
    }
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec)
        return std::nullopt;
    // Links are followed; where they lead must still be inside the folder.
    fs::path full = fs::weakly_canonical(base / relative, ec);
    if (ec || !Inside(base, full))
        return std::nullopt;
    return full;
}

} // namespace Zarn::Tools
