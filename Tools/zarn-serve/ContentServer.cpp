/*
 * Serves the files of one folder over HTTP on the loopback address and can spoil chosen replies on
 * request, so that a client's handling of bad downloads can be tried. Start binds the socket and
 * runs an acceptor thread, which gives each connection a thread of its own. That thread reads a
 * request, applies the fault set for its path and sends the file or a short error, until the
 * connection ends. Settings and records shared with the callers' threads sit behind one mutex, and
 * plain totals are atomics. Stop must wake and join the threads before the shared state goes.
 */
#include "Tools/zarn-serve/ContentServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Zarn::Tools {
namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr size_t kMaxHead = 16 * 1024;
constexpr int kKeepAliveMs = 2000;          // an idle connection is closed after this
constexpr int kMaxRequestsPerConnection = 1000;

using Clock = std::chrono::steady_clock;

// A fault set for one path. A negative remaining never runs out; a positive one is counted down by
// Take, one for each request that gets the fault.
struct FaultRule {
    ServeFault fault = ServeFault::None;
    int remaining = -1;
    int status = 0;   // of ServeFault::Status
};

// A descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The non-empty parts of the text between the separators.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find(separator, i);
        if (j == std::string_view::npos)
            j = text.size();
        if (j > i)
            out.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Drops empty and "." parts, so "/a//./b" gives "a" and "b". A ".." is kept, which lets Resolve
// refuse it.
std::vector<std::string> Segments(std::string_view path)
{
    auto out = Split(path, '/');
    std::erase(out, ".");
    return out;
}

// Compares whole path components, not characters: "/srv/www2" is not inside "/srv/www", though the
// text begins the same. The root counts as inside itself.
bool Inside(const fs::path& root, const fs::path& candidate)
{
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c)
        if (c == candidate.end() || *r != *c)
            return false;
    return true;
}

// "%2F" and friends; a "%" that starts no escape stays as it is.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    // Works in one pass, so a decoded "%" is not decoded again: "%252F" becomes "%2F".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hex(text[i + 1]);
            int lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Header names and the Connection values are compared without regard to case, as HTTP has them.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Compresses in a single call and returns an empty string on failure.
std::string Gzip(const std::string& bytes)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the result can have, so one deflate with Z_FINISH can
    // complete; the string is cut to the bytes written afterwards.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// The text also serves as the body of a status fault. A status not listed is still sent with its
// number, only with "Unknown" beside it.
const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

} // namespace

// The state shared by the acceptor, the connection threads and the public methods. The mutex
// guards the stopping flag, the maps and the connection list. The root, options and port are
// settled in Start before the acceptor runs, so the threads read them without the lock.
struct ContentServer::Impl {
    fs::path root;
    Options options;
    int listenFd = -1;
    int port = 0;
    std::thread acceptor;

    mutable std::mutex mutex;
    std::condition_variable wake;       // stalled replies, and the acceptor waiting for a free thread
    bool stopping = false;
    std::map<std::string, FaultRule> faults;
    // Counts, last ranges and last queries are kept under the same normalised path as the faults,
    // so the spelling a client uses for a path doesn't matter.
    std::map<std::string, int> counts;
    std::map<std::string, std::string> ranges;
    std::map<std::string, std::string> queries;
    std::map<uint32_t, int> perClient;  // requests in progress by client address
    struct Connection {
        std::thread thread;
        int fd = -1;
        bool done = false;
    };
    // A list, because each connection thread holds a reference to its own element, and adding or
    // erasing others must not move it.
    std::list<Connection> connectionsOpen;
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<int> accepted{0};
    std::atomic<int> busy{0};
    // Body bytes of files and version replies only; heads and the short texts of WriteSimple are
    // not added.
    std::atomic<uint64_t> sent{0};

    Impl(fs::path r, Options o) : root(std::move(r)), options(o) {}

    // Sleeps for the time given or until the server stops; returns false when it stops.
    bool Sleep(double seconds)
    {
        std::unique_lock lock(mutex);
        // wait_for returns the value of the predicate, which is true only when the server is
        // stopping. The predicate also sends the thread back to sleep when wake is notified for
        // another reason.
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    // Records the request and uses up one turn of the path's fault. The rule is copied before the
    // count drops: with remaining 2, the first request leaves 1, the second still gets the fault
    // and erases the rule, and the third finds none.
    FaultRule Take(const std::string& key, const RequestHead& req)
    {
        std::lock_guard lock(mutex);
        ++counts[key];
        ranges[key] = req.range;
        queries[key] = req.query;
        auto it = faults.find(key);
        if (it == faults.end())
            return {};
        FaultRule rule = it->second;
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            faults.erase(it);
        return rule;
    }

    void SetRule(std::string_view path, FaultRule rule)
    {
        std::lock_guard lock(mutex);
        std::string key = Normalise(path);
        // A fault of None or a count of 0 removes the rule. Anything else replaces the old rule
        // along with what was left of its count.
        if (rule.fault == ServeFault::None || rule.remaining == 0)
            faults.erase(key);
        else
            faults[key] = rule;
    }

    // --- accepting ---

    void Accept()
    {
        for (;;) {
            {
                // Every connection that ends wakes this wait, and its thread is reaped here.
                std::unique_lock lock(mutex);
                // Reaping comes before the size test, so a connection that has just ended frees
                // its place at once. While no place is free, new clients wait in the listen queue.
                wake.wait(lock, [this] {
                    Reap();
                    return stopping || connectionsOpen.size() < options.threads;
                });
                if (stopping)
                    return;
            }
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (fd < 0) {
                // An interrupted call, or a client that left before it was accepted, says nothing
                // about the listening socket, so the loop goes on.
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;   // the listening socket was shut down
            }
            // Head and body go out in separate writes; without this a small second write could be
            // held back until the first is acknowledged.
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ++accepted;
            uint32_t client = ntohl(peer.sin_addr.s_addr);
            std::lock_guard lock(mutex);
            // Stop may have run while accept was returning. Its pass over the list could not have
            // shut this socket down, so the socket is closed here and never gets a thread.
            if (stopping) {
                ::close(fd);
                return;
            }
            auto& c = connectionsOpen.emplace_back();
            c.fd = fd;
            // Started under the lock, so the thread member is assigned before Reap or Stop can
            // look at this element. The descriptor is set first because Serve uses it at once.
            c.thread = std::thread([this, &c, client] { Serve(c, client); });
        }
    }

    // Joins the threads of closed connections (under the lock).
    void Reap()
    {
        for (auto it = connectionsOpen.begin(); it != connectionsOpen.end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            // Joining under the lock cannot deadlock: done is set while the connection thread
            // holds the mutex for the last time, so that thread has only to return.
            it->thread.join();
            it = connectionsOpen.erase(it);
        }
    }

    // --- one connection ---

    void Serve(Connection& c, uint32_t client)
    {
        // A peer that has gone makes a write fail with EPIPE instead of a signal.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // Needed for sendfile, which has no flag like the MSG_NOSIGNAL that WriteAll passes to
        // send.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // Lives as long as the connection: bytes that arrive beyond one request are the start of
        // the next.
        std::string buffer;
        for (int served = 0; served < kMaxRequestsPerConnection; ++served) {
            RequestHead req;
            Read read = ReadRequest(c.fd, buffer, req);
            if (read == Read::Malformed)
                WriteSimple(c.fd, 400, "bad request\n", false);
            else if (read == Read::Late)
                WriteSimple(c.fd, 408, "request timeout\n", false);
            // A malformed or late request has had its error reply by now; a closed or idle
            // connection gets none. The connection ends in each case, as the place where a next
            // request would start is unknown.
            if (read != Read::Request)
                break;
            if (!Respond(c.fd, req, client, served + 1 == kMaxRequestsPerConnection) || !req.keepAlive)
                break;
        }
        ::shutdown(c.fd, SHUT_RDWR);
        // Closing and clearing the descriptor happen under the lock, so Stop cannot shut down a
        // number the system has already given to another socket. Setting done is the last use of
        // the element, which Reap may erase once the lock is free.
        std::lock_guard lock(mutex);
        ::close(c.fd);
        c.fd = -1;
        c.done = true;
        wake.notify_all();
    }

    // From Receive, Request means only that bytes arrived; from ReadRequest, that a whole request
    // was read. Closed covers an idle timeout and a failed read as well as a client that hung up.
    enum class Read { Request, Closed, Malformed, Late };

    // Appends what the client sends next (Request when something arrived). An idle connection
    // (nothing of a request in the buffer yet) waits kKeepAliveMs for it and then ends; once a
    // request has begun, it may take until the request's deadline, which its first byte sets.
    Read Receive(int fd, std::string& buffer, std::optional<Clock::time_point>& deadline)
    {
        for (;;) {
            int waitMs = kKeepAliveMs;
            if (deadline) {
                // Rounded up, so that 0.4 ms left gives a wait of 1 ms rather than 0, which would
                // count as late before the deadline has passed.
                auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0)
                    return Read::Late;
                waitMs = static_cast<int>(std::min<int64_t>(left, kKeepAliveMs));
            }
            pollfd p{fd, POLLIN, 0};
            int ready = ::poll(&p, 1, waitMs);
            // With a deadline, a poll that runs out only loops back to the check above. A limit of
            // 5 seconds is thus waited out in polls of about 2000, 2000 and 1000 ms before Late is
            // returned.
            if ((ready < 0 && errno == EINTR) || (ready == 0 && deadline))
                continue;
            if (ready <= 0)
                return Read::Closed;
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return Read::Closed;
            buffer.append(chunk, static_cast<size_t>(n));
            if (!deadline)
                deadline = RequestDeadline();
            return Read::Request;
        }
    }

    Clock::time_point RequestDeadline() const
    {
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.requestSeconds));
    }

    // Reads one request: its head, and past its body (which is not used), so that the next
    // request starts clean. The whole request must arrive within options.requestSeconds of its
    // first byte.
    Read ReadRequest(int fd, std::string& buffer, RequestHead& req)
    {
        std::optional<Clock::time_point> deadline;
        // Bytes left over from the last read already belong to this request, so its time starts
        // now and not with the next arrival.
        if (!buffer.empty())
            deadline = RequestDeadline();
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Tested only while the blank line that ends the head has not been found, which bounds
            // how much a client can make the buffer hold before its head is complete.
            if (buffer.size() > kMaxHead)
                return Read::Malformed;
            if (Read r = Receive(fd, buffer, deadline); r != Read::Request)
                return r;
        }
        std::string head = buffer.substr(0, end);
        // The four bytes are the blank line's "\r\n\r\n"; what stays in the buffer is the body or
        // the next request.
        buffer.erase(0, end + 4);
        auto parsed = ParseHead(head);
        if (!parsed)
            return Read::Malformed;
        req = std::move(*parsed);
        // The body is dropped as it arrives and never held whole. With a length of 5000 and 1200
        // bytes in the buffer, 3800 are still to be received; bytes past the length stay for the
        // next request.
        for (uint64_t contentLength = req.contentLength; contentLength > 0;) {
            size_t take = static_cast<size_t>(std::min<uint64_t>(contentLength, buffer.size()));
            buffer.erase(0, take);
            contentLength -= take;
            if (contentLength == 0)
                break;
            if (Read r = Receive(fd, buffer, deadline); r != Read::Request)
                return r;
        }
        return Read::Request;
    }

    // send may take only part of the bytes, so the rest is offered again until none is left. False
    // means the client can no longer be reached and the connection should end.
    bool WriteAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The extra text must be whole header lines, each with its own "\r\n", since it is put in as
    // it stands before the Connection line.
    std::string Head(int status, uint64_t length, bool keepAlive, const std::string& extra)
    {
        std::string h = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
        h += "Content-Length: " + std::to_string(length) + "\r\n";
        h += extra;
        h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        h += "\r\n";
        return h;
    }

    bool WriteSimple(int fd, int status, const std::string& body, bool keepAlive, const std::string& extra = {})
    {
        std::string extras = "Content-Type: text/plain\r\n" + extra;
        // Counted here so that each 503 adds to busy, whether it comes from the client cap, the
        // Unavailable fault or a status fault. A negative retryAfterSeconds leaves the Retry-After
        // header out.
        if (status == 503) {
            ++busy;
            if (options.retryAfterSeconds >= 0)
                extras += "Retry-After: " + std::to_string(options.retryAfterSeconds) + "\r\n";
        }
        return WriteAll(fd, Head(status, body.size(), keepAlive, extras) + body);
    }

    // Answers one request; false when the connection must close.
    bool Respond(int fd, const RequestHead& req, uint32_t client, bool last)
    {
        int now = ++active;
        int seen = maxActive.load();
        // Raises the peak without a lock. A failed exchange reloads seen, so the loop ends as soon
        // as another thread has stored a peak at least as high.
        while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {}
        bool capped = false;
        {
            // The request counts itself before the test: with a cap of 2, the third at the same
            // time from one address gets the 503 and its connection closes. A cap of 0 or less
            // means no limit.
            std::lock_guard lock(mutex);
            int mine = ++perClient[client];
            capped = options.clientCap > 0 && mine > options.clientCap;
        }
        bool keep = !last && req.keepAlive && !capped;
        bool ok = false;
        // A capped request never reaches Reply, so it is not recorded for its path and uses up no
        // turn of a fault.
        if (capped)
            WriteSimple(fd, 503, "too many connections\n", false);
        else
            ok = Reply(fd, req, keep);
        {
            std::lock_guard lock(mutex);
            // Entries at zero are erased, so the map holds only clients with a request in
            // progress.
            if (--perClient[client] == 0)
                perClient.erase(client);
        }
        --active;
        return ok && keep;
    }

    // Settles the reply in a fixed order: method, path, fault, version reply, then the file.
    // Returns false when the connection can't be used further.
    bool Reply(int fd, const RequestHead& req, bool keepAlive)
    {
        bool head = req.method == "HEAD";
        if (req.method != "GET" && !head)
            return WriteSimple(fd, 405, "method not allowed\n", keepAlive);
        auto file = Resolve(root, req.path);
        if (!file)
            return WriteSimple(fd, 403, "forbidden\n", keepAlive);
        std::string key = Normalise(req.path);
        // Taken after the 405 and 403 checks, so refused requests are not recorded, but before the
        // file is opened, so requests for missing files are.
        FaultRule rule = Take(key, req);
        ServeFault fault = rule.fault;
        if (fault == ServeFault::Status) {
            // HTTP gives 204 and 304 replies no body; text after the head would be read as the
            // start of the next reply.
            bool bodiless = rule.status == 204 || rule.status == 304;
            return WriteSimple(fd, rule.status, bodiless ? std::string() : std::string(Reason(rule.status)) + "\n",
                keepAlive);
        }
        if (fault == ServeFault::NotFound)
            return WriteSimple(fd, 404, "not found\n", keepAlive);
        if (fault == ServeFault::Unavailable)
            return WriteSimple(fd, 503, "unavailable\n", keepAlive);
        // Version replies come after the status faults above, which therefore work on them too.
        // The faults further down act on files only and leave a version reply whole, though their
        // turn has been used.
        if (!options.versionReplies.empty())
            if (auto platform = VersionPlatform(key, req.query))
                return ReplyVersion(fd, *platform, head, keepAlive);
        Fd opened(::open(file->c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        // Asked of the open descriptor, so type and size belong to the very file that is sent.
        // Folders and other things that are not regular files answer 404.
        if (opened.fd < 0 || ::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return WriteSimple(fd, 404, "not found\n", keepAlive);
        auto size = static_cast<uint64_t>(st.st_size);

        // Sends the whole file compressed, whatever range was asked for, and the length in the
        // head is that of the compressed body.
        if (fault == ServeFault::Gzip) {
            std::string bytes(size, '\0');
            if (::pread(opened.fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
                return WriteSimple(fd, 500, "cannot read\n", keepAlive);
            std::string body = Gzip(bytes);
            std::string h = Head(200, body.size(), keepAlive,
                "Content-Type: application/octet-stream\r\nContent-Encoding: gzip\r\n");
            if (!WriteAll(fd, h))
                return false;
            sent += head ? 0 : body.size();
            return head || WriteAll(fd, body);
        }

        // An empty ByteRange has asked unset, so the IgnoreRange fault answers 200 with the full
        // file, as a server without range support does.
        ByteRange range = fault == ServeFault::IgnoreRange ? ByteRange{} : ParseRange(req.range, size);
        if (range.asked && !range.satisfiable)
            return WriteSimple(fd, 416, "", keepAlive, "Content-Range: bytes */" + std::to_string(size) + "\r\n");
        uint64_t first = range.asked ? range.first : 0;
        // Both ends are included, hence the 1: bytes 200 to 499 are 300 bytes.
        uint64_t length = range.asked ? range.last - range.first + 1 : size;
        std::string extra = "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\n";
        if (range.asked)
            extra += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(range.last) + "/"
                + std::to_string(size) + "\r\n";
        // Faults that cut the body short end the connection after it.
        bool cut = fault == ServeFault::Truncate || fault == ServeFault::Stall || fault == ServeFault::HalfThenStall;
        // The head announces the full length even when the body will be cut, so the client can
        // tell that bytes are missing.
        if (!WriteAll(fd, Head(range.asked ? 206 : 200, length, keepAlive && !cut, extra)))
            return false;
        if (head)
            return true;
        return Body(fd, opened.fd, size, first, length, fault) && !cut;
    }

    bool ReplyVersion(int fd, const std::string& platform, bool head, bool keepAlive)
    {
        std::optional<std::string> reply;
        try {
            // The replies file is read again for each request, so a change to it shows without a
            // restart. A file that can't be read or parsed becomes a 500 with the reason.
            reply = VersionReply(options.versionReplies, platform);
        } catch (const std::exception& e) {
            return WriteSimple(fd, 500, std::string(e.what()) + "\n", keepAlive);
        }
        if (!reply)
            return WriteSimple(fd, 404, "no version reply for the platform \"" + platform + "\"\n", keepAlive);
        if (!WriteAll(fd, Head(200, reply->size(), keepAlive, "Content-Type: application/json\r\n")))
            return false;
        if (head)
            return true;
        sent += reply->size();
        return WriteAll(fd, *reply);
    }

    // Sends bytes [first, first + length) of the file, as the fault has it.
    bool Body(int fd, int file, uint64_t size, uint64_t first, uint64_t length, ServeFault fault)
    {
        uint64_t end = first + length;
        // The head is already out, so the client waits for a body that never starts. Stop ends the
        // sleep early.
        if (fault == ServeFault::Stall) {
            Sleep(options.stallSeconds);
            return false;
        }
        // The cut is at half of the file, not of the range. For 1000 bytes asked from 0, end is
        // 500; asked from 600, end is raised back to 600 and nothing is sent.
        if (fault == ServeFault::Truncate || fault == ServeFault::HalfThenStall)
            end = std::max(first, std::min(end, size / 2));
        // An unspoiled body goes straight from file to socket; the other faults need the bytes in
        // a buffer.
        if (fault == ServeFault::None || fault == ServeFault::IgnoreRange) {
            auto offset = static_cast<off_t>(first);
            while (static_cast<uint64_t>(offset) < end) {
                // sendfile moves offset on by what it sent, so the loop needs no step of its own.
                // Each call asks for at most 1 GiB.
                ssize_t n = ::sendfile(fd, file, &offset, static_cast<size_t>(std::min<uint64_t>(end - offset, 1u << 30)));
                if (n < 0 && errno == EINTR)
                    continue;
                // Zero means the file ended before the announced length, so the connection must
                // close.
                if (n <= 0)
                    return false;
                sent += static_cast<uint64_t>(n);
            }
            return true;
        }
        std::vector<char> buffer(kChunk);
        for (uint64_t at = first; at < end;) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, end - at));
            if (fault == ServeFault::Slow) {
                // One byte for each sleep, with the sleep first, so even the first byte is late.
                want = 1;
                if (!Sleep(options.slowByteSeconds))
                    return false;
            }
            ssize_t got = ::pread(file, buffer.data(), want, static_cast<off_t>(at));
            if (got <= 0)
                return false;
            if (fault == ServeFault::Corrupt) {
                // The spoiled byte is the middle one of the file, so a range gets it only when it
                // covers that place. In a file of 1000 bytes it is byte 500, with every bit
                // flipped; the length stays right.
                uint64_t middle = size / 2;
                if (middle >= at && middle < at + static_cast<uint64_t>(got))
                    buffer[middle - at] = static_cast<char>(~buffer[middle - at]);
            }
            if (!WriteAll(fd, std::string_view(buffer.data(), static_cast<size_t>(got))))
                return false;
            sent += static_cast<uint64_t>(got);
            at += static_cast<uint64_t>(got);
        }
        if (fault == ServeFault::HalfThenStall)
            Sleep(options.stallSeconds);
        return true;
    }
};

ContentServer::ContentServer(fs::path root) : ContentServer(std::move(root), Options{}) {}

ContentServer::ContentServer(fs::path root, Options options)
    : impl_(std::make_unique<Impl>(std::move(root), options))
{
}

// The threads use the Impl by reference, so they must be joined before it is destroyed.
ContentServer::~ContentServer()
{
    Stop();
}

// Returns the port in use, which with port 0 is one the system picks. Throws when the folder, the
// replies file or the socket can't be used, and then no thread has been started.
int ContentServer::Start(int port)
{
    Impl& m = *impl_;
    std::error_code ec;
    if (!fs::is_directory(m.root, ec))
        throw std::runtime_error("not a folder: " + m.root.string());
    // Made absolute and free of links, so a later change of the working directory doesn't move the
    // root.
    m.root = fs::canonical(m.root);
    if (!m.options.versionReplies.empty() && !fs::is_regular_file(m.options.versionReplies, ec))
        throw std::runtime_error("no version replies file: " + m.options.versionReplies.string());
    // With no thread allowed, the acceptor would wait for a free place for ever.
    if (m.options.threads < 1)
        m.options.threads = 1;
    m.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m.listenFd < 0)
        throw std::runtime_error("cannot make a socket");
    int on = 1;
    ::setsockopt(m.listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Bound to the loopback address, so only clients on the same machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m.listenFd, 256) != 0
        || ::getsockname(m.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Kept before close, which may change errno.
        int reason = errno;
        ::close(m.listenFd);
        m.listenFd = -1;
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(reason));
    }
    // getsockname has replaced the requested port in address with the real one.
    m.port = ntohs(address.sin_port);
    m.acceptor = std::thread([&m] { m.Accept(); });
    return m.port;
}

// A second call finds nothing to join or close, so calling it before the destructor does no harm.
// The stopping flag is not cleared again, so a stopped server stays stopped.
void ContentServer::Stop()
{
    Impl& m = *impl_;
    {
        std::lock_guard lock(m.mutex);
        m.stopping = true;
        // Wakes the acceptor and every connection blocked in a read or a write.
        if (m.listenFd >= 0)
            ::shutdown(m.listenFd, SHUT_RDWR);
        for (auto& c : m.connectionsOpen)
            if (c.fd >= 0)
                ::shutdown(c.fd, SHUT_RDWR);
    }
    m.wake.notify_all();
    // Joined before the list is taken, because the acceptor is the one that adds connections to
    // it.
    if (m.acceptor.joinable())
        m.acceptor.join();
    std::list<Impl::Connection> open;
    {
        std::lock_guard lock(m.mutex);
        // The threads are joined outside the lock, since each needs it to finish. Swapping lists
        // moves no element, so the references the threads hold stay good.
        open.swap(m.connectionsOpen);
    }
    for (auto& c : open)
        if (c.thread.joinable())
            c.thread.join();
    if (m.listenFd >= 0) {
        ::close(m.listenFd);
        m.listenFd = -1;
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
    // A Status rule made here would have no status to send.
    if (fault == ServeFault::Status)
        throw std::invalid_argument("SetFault: give the status with SetStatus");
    impl_->SetRule(path, FaultRule{fault, times});
}

void ContentServer::SetStatus(std::string_view path, int status, int times)
{
    // Codes below 200 are interim in HTTP and would leave the client waiting for the real reply.
    if (status < 200 || status > 599)
        throw std::invalid_argument("SetStatus: " + std::to_string(status) + " is not an HTTP status");
    impl_->SetRule(path, FaultRule{ServeFault::Status, times, status});
}

void ContentServer::ClearFaults()
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

int ContentServer::requests(std::string_view path) const
{
    // Counts the requests that got as far as Take; those refused by the cap, the method or the
    // path are missing.
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->counts.find(Normalise(path));
    return it == impl_->counts.end() ? 0 : it->second;
}

std::string ContentServer::lastRange(std::string_view path) const
{
    // The Range header of the latest recorded request, empty also when that request had none.
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->ranges.find(Normalise(path));
    return it == impl_->ranges.end() ? std::string() : it->second;
}

std::string ContentServer::lastQuery(std::string_view path) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->queries.find(Normalise(path));
    return it == impl_->queries.end() ? std::string() : it->second;
}

// The highest number of requests in progress at one moment, not of open connections.
int ContentServer::maxActive() const
{
    return impl_->maxActive.load();
}

int ContentServer::connections() const
{
    return impl_->accepted.load();
}

int ContentServer::busyReplies() const
{
    return impl_->busy.load();
}

uint64_t ContentServer::bytesSent() const
{
    return impl_->sent.load();
}

// The key of faults and records: "/a//./b/" and "a/b" both give "a/b". It does not decode "%"
// escapes; a request's path has been decoded by ParseHead before.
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

// Knows two forms of version request: "Version" with the platform in the query's pf, and a file
// name such as "AssetBundles/Version_android.txt", which gives "android". No value means an
// ordinary path.
std::optional<std::string> ContentServer::VersionPlatform(std::string_view normalisedPath, std::string_view query)
{
    if (normalisedPath == "Version") {
        for (const auto& pair : Split(query, '&'))
            if (pair.starts_with("pf="))
                return PercentDecode(std::string_view(pair).substr(3));
        // Still a version request, only without a platform, so it is looked up under the empty
        // name instead of being served as a file.
        return std::string();
    }
    constexpr std::string_view prefix = "AssetBundles/Version_";
    constexpr std::string_view suffix = ".txt";
    if (normalisedPath.size() >= prefix.size() + suffix.size() && normalisedPath.starts_with(prefix)
        && normalisedPath.ends_with(suffix))
        return std::string(normalisedPath.substr(prefix.size(), normalisedPath.size() - prefix.size() - suffix.size()));
    return std::nullopt;
}

std::optional<std::string> ContentServer::VersionReply(const fs::path& repliesFile, const std::string& platform)
{
    std::ifstream in(repliesFile, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the version replies " + repliesFile.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions gives a discarded value for bad JSON, which is not an object and
    // so fails in the next test.
    nlohmann::json replies = nlohmann::json::parse(text, nullptr, false);
    if (!replies.is_object())
        throw std::runtime_error("the version replies " + repliesFile.string() + " are not one JSON object by platform");
    auto it = replies.find(platform);
    if (it == replies.end())
        return std::nullopt;
    // A string is sent as its plain text, without JSON quotes; any other value is sent as JSON.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Takes the head without its closing blank line. Fails only on a request line without two spaces
// or with a version other than 1.0 and 1.1.
std::optional<ContentServer::RequestHead> ContentServer::ParseHead(std::string_view head)
{
    RequestHead req;
    size_t lineEnd = head.find("\r\n");
    std::string_view first = head.substr(0, lineEnd);
    size_t a = first.find(' ');
    size_t b = a == std::string_view::npos ? a : first.find(' ', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    req.method = std::string(first.substr(0, a));
    std::string_view target = first.substr(a + 1, b - a - 1);
    std::string_view version = first.substr(b + 1);
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return std::nullopt;
    // The query is split off before decoding, so an escaped "?" ("%3F") stays part of the path.
    // The query itself is kept undecoded.
    if (size_t question = target.find('?'); question != std::string_view::npos) {
        req.query = std::string(target.substr(question + 1));
        target = target.substr(0, question);
    }
    req.path = PercentDecode(target);
    // HTTP/1.1 keeps the connection unless a header says "close"; HTTP/1.0 closes it unless a
    // header says "keep-alive".
    req.keepAlive = version != "HTTP/1.0";
    size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        if (next == std::string_view::npos)
            next = head.size();
        std::string_view line = head.substr(pos, next - pos);
        pos = next + 2;
        size_t colon = line.find(':');
        // A line without a colon is skipped and does not fail the request.
        if (colon == std::string_view::npos)
            continue;
        auto name = line.substr(0, colon);
        auto value = Trim(line.substr(colon + 1));
        if (SameName(name, "Range"))
            req.range = std::string(value);
        else if (SameName(name, "Connection"))
            req.keepAlive = !SameName(value, "close") && (req.keepAlive || SameName(value, "keep-alive"));
        else if (SameName(name, "Content-Length"))
            std::from_chars(value.data(), value.data() + value.size(), req.contentLength);
    }
    return req;
}

// For a file of 1000 bytes, "bytes=200-499" gives 200 to 499, "bytes=-100" gives 900 to 999 and
// "bytes=1000-" cannot be satisfied. With asked unset the caller sends the whole file.
ContentServer::ByteRange ContentServer::ParseRange(std::string_view header, uint64_t size)
{
    ByteRange r;
    header = Trim(header);
    // Other units and lists of several ranges are treated as no range at all.
    if (!header.starts_with("bytes=") || header.find(',') != std::string_view::npos)
        return r;
    auto spec = header.substr(6);
    size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return r;
    // Each end is absent (empty) or a number; anything else makes the header invalid.
    auto end = [](std::string_view text, std::optional<uint64_t>& out) {
        text = Trim(text);
        if (text.empty())
            return true;
        uint64_t value = 0;
        auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole text, so "12x" is refused, as is a value too large for 64
        // bits.
        if (error != std::errc() || stop != text.data() + text.size())
            return false;
        out = value;
        return true;
    };
    std::optional<uint64_t> a, b;
    // An invalid range (no ends, a last byte before the first) is ignored: the whole body.
    if (!end(spec.substr(0, dash), a) || !end(spec.substr(dash + 1), b) || (!a && !b) || (a && b && *b < *a))
        return r;
    r.asked = true;
    if (!a) {   // the last *b bytes
        // The last 0 bytes, or any last bytes of an empty file, name nothing that could be sent.
        if (*b == 0 || size == 0) {
            r.satisfiable = false;
            return r;
        }
        // Asking for more than the file holds gives all of it, and the test keeps the subtraction
        // from wrapping below zero.
        r.first = *b >= size ? 0 : size - *b;
        r.last = size - 1;
        return r;
    }
    if (*a >= size) {
        r.satisfiable = false;
        return r;
    }
    r.first = *a;
    // A last byte past the end is brought back to the final one: "bytes=900-5000" of 1000 bytes
    // ends at 999.
    r.last = b ? std::min(*b, size - 1) : size - 1;
    return r;
}

// Turns a decoded request path into a file path under the root, or nothing when it would lead
// outside, which Reply answers with 403.
std::optional<fs::path> ContentServer::Resolve(const fs::path& root, std::string_view requestPath)
{
    fs::path relative;
    for (const auto& seg : Segments(requestPath)) {
        // Refused even where the path would stay inside. A zero byte would end the name early when
        // it is passed to open.
        if (seg == ".." || seg.find('\0') != std::string::npos)
            return std::nullopt;
        relative /= seg;
    }
    std::error_code ec;
    // The root must be in the same resolved form as the full path, or the comparison of components
    // would fail wherever the root contains a link.
    fs::path base = fs::canonical(root, ec);
    if (ec)
        return std::nullopt;
    // Links are followed; where they lead must still be inside the folder.
    fs::path full = fs::weakly_canonical(base / relative, ec);
    // weakly_canonical accepts a path whose end does not exist, so a missing file passes here and
    // becomes a 404 when it is opened.
    if (ec || !Inside(base, full))
        return std::nullopt;
    return full;
}

} // namespace Zarn::Tools
