// Emptying a folder of the app's storage: the app's own folder may be left empty, the root
// folder and the user's home never.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Engine/IO/FolderCleanup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestContent.h"

namespace {

namespace fs = std::filesystem;

class FolderCleanupTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TestSupport::MakeTempDir("cleanup"); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// The folder that holds the app's data, emptied as a whole; the same folder refused once HOME
// names it.
TEST_F(FolderCleanupTest, TheAppsOwnFolderIsEmptiedUnlessItIsTheHomeFolder)
{
    for (bool isHome : {false, true}) {
        SCOPED_TRACE(isHome ? "the home folder" : "the app's own folder");
        const fs::path app = dir / (isHome ? "home" : "files");
        TestSupport::WriteFile(app / "Packages/a.bundle", "a");
        TestSupport::WriteFile(app / "canary.txt", "canary");
        std::optional<TestSupport::ScopedEnv> home;
        if (isHome)
            home.emplace("HOME", app.string());
        // The trailing separators of an empty platform name name the same folder.
        auto emptied = Engine::IO::EmptyFolderWithin(app.string() + "//", app);
        EXPECT_TRUE(fs::is_directory(app));
        if (!isHome) {
            EXPECT_TRUE(emptied) << emptied.error();
            EXPECT_TRUE(fs::is_empty(app));
            continue;
        }
        ASSERT_FALSE(emptied);
        EXPECT_NE(emptied.error().find("it is the user's home folder"), std::string::npos) << emptied.error();
        EXPECT_EQ(TestSupport::ReadBytes(app / "canary.txt"), "canary");
        EXPECT_TRUE(fs::exists(app / "Packages/a.bundle"));
    }
}

// The root folder and the home folder of the user database can only be tried out where they are
// harmless: in a child process whose root is a folder of the test's own. Exit status: bit 0 the
// root was refused, bit 1 the user database's home was, bit 2 both canaries survived; 64 when
// the child cannot change its root.
int InJail(const fs::path& jail)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chroot(jail.c_str()) != 0 || ::chdir("/") != 0)
            ::_exit(64);
        ::unsetenv("HOME");
        int status = 0;
        auto root = Engine::IO::EmptyFolderWithin("/", "/");
        if (!root && root.error().find("it is the root folder") != std::string::npos)
            status |= 1;
        auto home = Engine::IO::EmptyFolderWithin("/people/me/", "/");
        if (!home && home.error().find("it is the user's home folder") != std::string::npos)
            status |= 2;
        std::error_code ec;
        if (fs::exists("/canary.txt", ec) && fs::exists("/people/me/canary.txt", ec))
            status |= 4;
        ::_exit(status);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(FolderCleanupTest, TheRootFolderAndTheUsersHomeAreRefused)
{
    const fs::path jail = dir / "jail";
    TestSupport::WriteFile(jail / "canary.txt", "canary");
    TestSupport::WriteFile(jail / "people/me/canary.txt", "canary");
    TestSupport::WriteFile(jail / "etc/passwd",
        "me:x:" + std::to_string(::geteuid()) + ":" + std::to_string(::getegid()) + "::/people/me:/bin/sh\n");
    TestSupport::WriteFile(jail / "etc/nsswitch.conf", "passwd: files\n");
    int status = InJail(jail);
    if (status == 64)
        GTEST_SKIP() << "no permission to change the root folder of a process";
    ASSERT_GE(status, 0);
    EXPECT_TRUE(status & 1) << "the root folder was not refused";
    EXPECT_TRUE(status & 2) << "the user database's home was not refused";
    EXPECT_TRUE(status & 4) << "a canary was deleted";
}

} // namespace
