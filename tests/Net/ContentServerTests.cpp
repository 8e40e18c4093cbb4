#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NetFixture.h"

extern char** environ;

using namespace NetTest;
using Engine::Net::HttpClient;
using Zarn::Tools::ContentServer;

namespace {

// zarn-serve as a child process; stopped with SIGTERM when the test ends.
class ServeProcess {
public:
    explicit ServeProcess(std::vector<std::string> args)
    {
        int out[2], err[2];
        if (::pipe(out) != 0)
            return;
        if (::pipe(err) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        args.insert(args.begin(), ZARN_SERVE_EXE);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ZARN_SERVE_EXE, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~ServeProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_, err_})
            if (fd >= 0)
                ::close(fd);
    }

    // The first line the tool prints, or what arrived before the bound ran out.
    std::string FirstLine(int timeoutMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (stdout_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            if (!Pump(100))
                break;
        return stdout_.substr(0, stdout_.find('\n'));
    }

    struct Ended {
        int status = -1;   // the exit status; -1 when the tool did not exit by itself in time
        std::string out, err;
    };

    // Waits for the tool to exit by itself, with all it printed; a tool still running when
    // the bound runs out is killed.
    Ended Finish(int timeoutMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline && Pump(100)) {}
        Ended ended;
        int status = 0;
        pid_t reaped = 0;
        while (pid_ > 0 && (reaped = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (reaped == pid_ && WIFEXITED(status))
            ended.status = WEXITSTATUS(status);
        else if (pid_ > 0 && reaped == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        ended.out = stdout_;
        ended.err = stderr_;
        return ended;
    }

private:
    // Reads what is ready on stdout and stderr; false once both have ended.
    bool Pump(int waitMs)
    {
        pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (out_ < 0 && err_ < 0)
            return false;
        if (::poll(p, 2, waitMs) <= 0)
            return true;
        const std::pair<int*, std::string*> streams[] = {{&out_, &stdout_}, {&err_, &stderr_}};
        for (size_t i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = ::read(*streams[i].first, buffer, sizeof buffer);
            if (n > 0) {
                streams[i].second->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(*streams[i].first);
                *streams[i].first = -1;
            }
        }
        return out_ >= 0 || err_ >= 0;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string stdout_, stderr_;
};

// A bare connection to the server, for requests an HTTP client would not send.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Send(std::string_view bytes)
    {
        while (fd_ >= 0 && !bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return fd_ >= 0;
    }

    // Whether the server has sent something or ended the connection (without waiting).
    bool Answered()
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    // What the server sends until it ends the connection; closed() tells whether it did so
    // within the bound.
    std::string ReadToEnd(int boundMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (ReadSome(deadline)) {}
        return received_;
    }

    // One whole reply (its head and the Content-Length bytes after it), leaving the connection open.
    std::string ReadReply(int boundMs = 10000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            size_t end = received_.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                if (size_t at = received_.find("Content-Length: "); at != std::string::npos && at < end)
                    length = std::stoul(received_.substr(at + 16));
                if (received_.size() >= end + 4 + length) {
                    std::string reply = received_.substr(0, end + 4 + length);
                    received_.erase(0, reply.size());
                    return reply;
                }
            }
            if (!ReadSome(deadline))
                return std::exchange(received_, {});
        }
    }

    bool closed() const { return closed_; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline)
    {
        while (fd_ >= 0 && !closed_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;   // ended, or reset
                return false;
            }
            received_.append(buffer, static_cast<size_t>(n));
            return true;
        }
        return false;
    }

    int fd_;
    bool closed_ = false;
    std::string received_;
};

std::string StatusLine(const std::string& reply)
{
    return reply.substr(0, reply.find("\r\n"));
}

std::string Body(const std::string& reply)
{
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

class ContentServerTest : public NetFixture {};

} // namespace

TEST_F(ContentServerTest, ToolPrintsItsPortServesTheFolderAndAppliesFaults)
{
    WriteFile(content / "DefaultPackage" / "a.bundle", "bundle bytes");
    // Values both after the option and after "=".
    ServeProcess tool({"--fault=DefaultPackage/a.bundle=503:1", content.string(), "--threads", "4", "--port=0"});
    std::string line = tool.FirstLine();
    ASSERT_TRUE(line.starts_with("listening 127.0.0.1:")) << line;
    std::string base = "http://127.0.0.1:" + line.substr(line.find(':') + 1);

    auto first = HttpClient::I().Get(base + "/DefaultPackage/a.bundle", 5);
    ASSERT_TRUE(HttpClient::I().Wait(*first, 10));
    EXPECT_EQ(first->response().error(), "HTTP 503 Service Unavailable");
    auto second = HttpClient::I().Get(base + "/DefaultPackage/a.bundle", 5);
    ASSERT_TRUE(HttpClient::I().Wait(*second, 10));
    EXPECT_EQ(second->response().body, "bundle bytes") << second->response().error();
}

TEST_F(ContentServerTest, CorruptFlipsTheMiddleByteAndTimesRunOut)
{
    std::string bytes = Bytes(1001, 9);
    WriteFile(content / "c.bin", bytes);
    Serve();
    server->SetFault("/c.bin", Zarn::Tools::ServeFault::Corrupt, 1);
    auto corrupt = HttpClient::I().Get(Url("c.bin"), 5);
    ASSERT_TRUE(HttpClient::I().Wait(*corrupt, 10));
    auto clean = HttpClient::I().Get(Url("c.bin"), 5);
    ASSERT_TRUE(HttpClient::I().Wait(*clean, 10));

    std::string expected = bytes;
    expected[500] = static_cast<char>(~expected[500]);
    EXPECT_TRUE(corrupt->response().ok());   // a corrupt body is a hash check's business
    EXPECT_EQ(corrupt->response().body, expected);
    EXPECT_EQ(clean->response().body, bytes);
    EXPECT_EQ(server->requests("c.bin"), 2);
}

TEST_F(ContentServerTest, RequestPathsStayInsideTheFolder)
{
    WriteFile(content / "sub" / "b.txt", "b");
    WriteFile(dir / "secret.txt", "secret");
    fs::create_symlink(dir / "secret.txt", content / "link.txt");
    struct Case {
        std::string path;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"/sub/b.txt", true},
        {"//sub/./b.txt", true},
        {"/sub/../sub/b.txt", false},   // no ".." at all, even when it would stay inside
        {"/../secret.txt", false},
        {"/sub/../../secret.txt", false},
        {"/link.txt", false},
        {std::string("/sub/b.txt\0x", 12), false},
    };
    for (const auto& c : cases) {
        auto resolved = ContentServer::Resolve(content, c.path);
        EXPECT_EQ(resolved.has_value(), c.inside) << c.path;
        if (resolved) {
            EXPECT_EQ(*resolved, fs::canonical(content / "sub" / "b.txt"));
        }
    }
}

TEST_F(ContentServerTest, ToolCommandLine)
{
    const std::string folder = content.string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;   // a part of stdout ("" for nothing at all)
        std::string err;   // a part of stderr ("" for nothing at all)
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, "zarn-serve 0.1.0\n", ""},
        {{"--help"}, 0, "usage: zarn-serve [options] FOLDER", ""},
        {{"-h"}, 0, "usage: zarn-serve [options] FOLDER", ""},
        {{"--bogus", folder}, 2, "", "unrecognized option '--bogus'"},
        {{folder, "--port"}, 2, "", "option '--port' requires an argument"},
        {{"--port=70000", folder}, 2, "", "zarn-serve: invalid --port '70000' (0 to 65535)"},
        {{"--threads", "0", folder}, 2, "", "zarn-serve: invalid --threads '0' (1 to 1024)"},
        {{"--fault=DefaultPackage/a.bundle=melt", folder}, 2, "", "zarn-serve: invalid --fault 'DefaultPackage/a.bundle=melt' (PATH=KIND[:N], N from 1)"},
        {{"--request-seconds=0", folder}, 2, "", "zarn-serve: invalid --request-seconds '0'"},
        {{}, 2, "", "zarn-serve: no folder given"},
        {{folder, folder}, 2, "", "unexpected argument '" + folder + "'"},
        {{(dir / "missing").string()}, 1, "", "zarn-serve: not a folder: "},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        auto ended = ServeProcess(c.args).Finish();
        EXPECT_EQ(ended.status, c.status) << line << ended.err;
        EXPECT_EQ(ended.out.empty(), c.out.empty()) << line << ended.out;
        EXPECT_NE(ended.out.find(c.out), std::string::npos) << line << ended.out;
        EXPECT_EQ(ended.err.empty(), c.err.empty()) << line << ended.err;
        EXPECT_NE(ended.err.find(c.err), std::string::npos) << line << ended.err;
        if (c.status == 2)
            EXPECT_NE(ended.err.find("Try 'zarn-serve --help' for more information."), std::string::npos) << line;
    }
    std::string help = ServeProcess({"--help"}).Finish().out;
    for (const char* option : {"--port", "--threads", "--client-cap", "--retry-after", "--versions", "--fault",
             "--stall-seconds", "--slow-byte-seconds", "--request-seconds", "--help", "--version"})
        EXPECT_NE(help.find(std::string(" ") + option + " "), std::string::npos) << option;
}

TEST_F(ContentServerTest, AnswersRequestsAsStandardServersDo)
{
    const std::string bytes = "0123456789";
    WriteFile(content / "DefaultPackage" / "a.bundle", bytes);
    Serve();
    struct Case {
        std::string requestLine;
        std::string range;   // the Range header, "" for none
        std::string status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "", "HTTP/1.1 200 OK", bytes},
        {"GET //DefaultPackage/a.bundle HTTP/1.1", "", "HTTP/1.1 200 OK", bytes},   // repeated "/" count as one
        {"GET /DefaultPackage///a.bundle HTTP/1.0", "", "HTTP/1.1 200 OK", bytes},
        {"GET //../DefaultPackage/a.bundle HTTP/1.1", "", "HTTP/1.1 403 Forbidden", "forbidden\n"},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=2-4", "HTTP/1.1 206 Partial Content", "234"},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=-3", "HTTP/1.1 206 Partial Content", "789"},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=8-", "HTTP/1.1 206 Partial Content", "89"},
        // Invalid ranges are ignored; a valid one past the end cannot be satisfied.
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=5-2", "HTTP/1.1 200 OK", bytes},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=x-3", "HTTP/1.1 200 OK", bytes},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=3-x", "HTTP/1.1 200 OK", bytes},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=-", "HTTP/1.1 200 OK", bytes},
        {"GET /DefaultPackage/a.bundle HTTP/1.1", "bytes=10-", "HTTP/1.1 416 Range Not Satisfiable", ""},
        // Only HTTP/1.0 and HTTP/1.1 are spoken.
        {"GET /DefaultPackage/a.bundle HTTP/2.0", "", "HTTP/1.1 400 Bad Request", "bad request\n"},
        {"GET /DefaultPackage/a.bundle HTTP/1.2", "", "HTTP/1.1 400 Bad Request", "bad request\n"},
        {"GET /DefaultPackage/a.bundle http/1.1", "", "HTTP/1.1 400 Bad Request", "bad request\n"},
        {"GET /DefaultPackage/a.bundle HTTP/1.1 x", "", "HTTP/1.1 400 Bad Request", "bad request\n"},
        {"GET /DefaultPackage/a.bundle", "", "HTTP/1.1 400 Bad Request", "bad request\n"},
    };
    for (const auto& c : cases) {
        RawConnection connection(server->port());
        std::string head = c.requestLine + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!c.range.empty())
            head += "Range: " + c.range + "\r\n";
        ASSERT_TRUE(connection.Send(head + "\r\n"));
        std::string reply = connection.ReadToEnd();
        EXPECT_TRUE(connection.closed()) << c.requestLine;
        EXPECT_EQ(StatusLine(reply), c.status) << c.requestLine << " " << c.range;
        EXPECT_EQ(Body(reply), c.body) << c.requestLine << " " << c.range;
    }
    EXPECT_EQ(server->requests("DefaultPackage/a.bundle"), 11);
}

TEST_F(ContentServerTest, KeepsServingOnceMoreConnectionsThanItsThreadsHaveEnded)
{
    WriteFile(content / "a.txt", "a");
    Zarn::Tools::ContentServer::Options options;
    options.threads = 2;
    Serve(options);
    // Rounds of as many connections as there are threads, open at once, then all ended.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<RawConnection>> open;
        for (size_t i = 0; i < options.threads; ++i) {
            open.push_back(std::make_unique<RawConnection>(server->port()));
            ASSERT_TRUE(open.back()->Send("GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
            ASSERT_EQ(StatusLine(open.back()->ReadReply()), "HTTP/1.1 200 OK") << "round " << round << ", connection " << i;
        }
    }
    RawConnection next(server->port());
    ASSERT_TRUE(next.Send("GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(Body(next.ReadToEnd()), "a");
    EXPECT_EQ(server->connections(), 7);
}

TEST_F(ContentServerTest, ARequestThatDoesNotArriveWholeBeforeItsDeadlineIsAnsweredWith408AndClosed)
{
    WriteFile(content / "a.txt", "a");
    Zarn::Tools::ContentServer::Options options;
    options.requestSeconds = 0.3;
    Serve(options);
    const std::string get = "GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // A body announced and never sent, or sent in part; a head that stops short.
    for (const std::string& sent : {get + "Content-Length: 10\r\n\r\n", get + "Content-Length: 10\r\n\r\n012", get}) {
        RawConnection connection(server->port());
        ASSERT_TRUE(connection.Send(sent));
        std::string reply = connection.ReadToEnd();
        EXPECT_TRUE(connection.closed()) << sent;
        EXPECT_EQ(StatusLine(reply), "HTTP/1.1 408 Request Timeout") << sent;
    }
    // A head sent one line at a time, each well within the idle time of a connection: the
    // server ends the connection long before the client would have finished.
    RawConnection trickle(server->port());
    ASSERT_TRUE(trickle.Send("GET /a.txt HTTP/1.1\r\n"));
    int lines = 0;
    for (; lines < 100 && !trickle.Answered(); ++lines) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        trickle.Send("X-Line: " + std::to_string(lines) + "\r\n");
    }
    EXPECT_LT(lines, 100);
    std::string reply = trickle.ReadToEnd();
    EXPECT_TRUE(trickle.closed());
    if (!reply.empty())   // a line that crossed the close may reset the connection instead
        EXPECT_EQ(StatusLine(reply), "HTTP/1.1 408 Request Timeout");
}

TEST_F(ContentServerTest, APortThatIsTakenIsReportedWithTheSystemsReason)
{
    Serve();
    Zarn::Tools::ContentServer second(content);
    try {
        second.Start(server->port());
        FAIL() << "a second server bound the same port";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot bind 127.0.0.1:" + std::to_string(server->port()) + ": Address already in use");
    }
}
