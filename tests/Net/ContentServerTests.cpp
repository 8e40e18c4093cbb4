#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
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
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        args.insert(args.begin(), ZARN_SERVE_EXE);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ZARN_SERVE_EXE, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }

    ~ServeProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }

    // The first line the tool prints, or what arrived before the bound ran out.
    std::string FirstLine(int timeoutMs = 10000)
    {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[256];
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class ContentServerTest : public NetFixture {};

} // namespace

TEST_F(ContentServerTest, ToolPrintsItsPortServesTheFolderAndAppliesFaults)
{
    WriteFile(content / "DefaultPackage" / "a.bundle", "bundle bytes");
    ServeProcess tool({"--fault", "DefaultPackage/a.bundle=503:1", content.string()});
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
