// The command lines of zarn-pack and zarn-keygen: help, version, mistakes in the command line,
// and inputs that are not there, each named in words a user can act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/RunTool.h"
#include "tests/support/TestContent.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::RunToolCaptured;

// Each test gets a temporary folder of its own with src and hotfix in it, both empty. No out
// folder is made, so a test can tell from its existence whether a tool wrote anything.
class PackToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::MakeTempDir("packtool");
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "hotfix");
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // cannot fail the test during clean-up.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::vector<std::string> Tools() const
    {
        // The packer is always there; the key generator joins in only when the build defines its
        // path.
        std::vector<std::string> tools = {ZARN_PACK_EXE};
#ifdef ZARN_KEYGEN_EXE
        tools.push_back(ZARN_KEYGEN_EXE);
#endif
        return tools;
    }

    fs::path dir;
};

// The tools are started by path but name themselves without the folder, so the expected texts use
// the file name alone.
std::string NameOf(const std::string& tool) { return fs::path(tool).filename().string(); }

TEST_F(PackToolTest, HelpListsEveryOptionAndVersionNamesTheTool)
{
    for (const auto& tool : Tools()) {
        SCOPED_TRACE(tool);
        auto help = RunToolCaptured({tool, "--help"}, dir);
        // What the user asked for goes to standard output with status 0. A mistake, as in the
        // unknown option below, gives status 2 and writes to the error stream only.
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with("usage: " + NameOf(tool) + " ")) << help.out;
        for (const char* option : {"--help", "--version"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;

        auto version = RunToolCaptured({tool, "--version"}, dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        // regex_match has to cover the whole output, so one line such as "zarn-pack 1.2.3" passes
        // and any extra text fails.
        EXPECT_TRUE(std::regex_match(version.out, std::regex(NameOf(tool) + " [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;

        auto unknown = RunToolCaptured({tool, "--bogus"}, dir);
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.out, "");
        EXPECT_NE(unknown.err.find("unrecognized option '--bogus'"), std::string::npos) << unknown.err;
        EXPECT_TRUE(unknown.err.ends_with("Try '" + NameOf(tool) + " --help'.\n")) << unknown.err;
    }
    // The loop checks just the options both tools share; these belong to the packer alone. Each is
    // searched with its placeholder, so the help must also show what value it takes.
    auto help = RunToolCaptured({ZARN_PACK_EXE, "--help"}, dir);
    for (const char* option : {"--source DIR", "--out DIR", "--package NAME", "--package-version TEXT", "--streaming DIR",
             "--builtin-tag TAG", "--config FILE", "--hotfix DIR", "--release N", "--sign-key FILE"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(PackToolTest, MistakesAndMissingInputsAreNamedAndWriteNothing)
{
    // The out path is only named here. The test never creates it, which the check at the end of
    // the loop depends on.
    std::string src = (dir / "src").string(), out = (dir / "out").string(), hotfix = (dir / "hotfix").string();
    std::string missing = (dir / "missing").string();
    struct Case {
        std::vector<std::string> args;
        // 2 when the command line itself cannot be used: an option or value missing, malformed or
        // out of range. 1 when it was read but the run cannot go ahead, as with a missing folder
        // or --hotfix without --release.
        int status;
        std::string error;
    };
    // The release limit is 2147483647, the largest 32-bit signed number, so 2147483648 is the
    // first value too large. Options are given both as "--out DIR" and as "--out=DIR", since both
    // forms must work.
    const Case cases[] = {
        {{"--source", src}, 2, "zarn-pack: --source and --out are needed\nTry 'zarn-pack --help'.\n"},
        {{"--source", src, "--out"}, 2, "option '--out' requires an argument"},
        {{"--source", src, "--out", out, "stray"}, 2, "zarn-pack: unexpected argument 'stray'\n"},
        {{"--source", src, "--out", out, "--hotfix", hotfix, "--release", "-1"}, 2,
            "zarn-pack: --release takes a whole number from 0 to 2147483647, not '-1'\n"},
        {{"--source", src, "--out", out, "--release=2147483648"}, 2, "not '2147483648'"},
        {{"--source", missing, "--out", out}, 1, "zarn-pack: the source folder " + missing + " does not exist\n"},
        {{"--source=" + src, "--out=" + out, "--hotfix=" + missing, "--release=1"}, 1,
            "zarn-pack: the hot-fix folder " + missing + " does not exist\n"},
        {{"--source", src, "--out", out, "--hotfix", src + "/package.json", "--release", "1"}, 1,
            "zarn-pack: the hot-fix folder " + src + "/package.json is not a folder\n"},
        {{"--source", src, "--out", out, "--hotfix", hotfix}, 1, "zarn-pack: --hotfix needs --release N"},
        {{"--source", src, "--out", out, "--hotfix", hotfix, "--release", "1", "--sign-key", missing}, 1,
            "zarn-pack: the signing key file " + missing + " does not exist\n"},
        {{"--source", src, "--out", out, "--config", missing}, 1,
            "zarn-pack: the configuration file " + missing + " does not exist\n"},
        {{"--source", src, "--out", out, "--streaming", src + "/package.json"}, 1,
            "zarn-pack: the streaming folder " + src + "/package.json is not a folder\n"},
    };
    // Written before the loop, as it serves twice: as a file where the cases need something that
    // is not a folder, and as the package description for the successful run at the end.
    TestSupport::WriteFile(dir / "src" / "package.json", R"({"package": "DefaultPackage", "version": "1.0.0"})");
    for (const Case& c : cases) {
        std::vector<std::string> args = {ZARN_PACK_EXE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto run = RunToolCaptured(args, dir / "log");
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // This is how the standard library's own exception text begins in common implementations;
        // finding it would mean that an error came through unworded.
        EXPECT_EQ(run.err.find("filesystem error"), std::string::npos) << run.err;
        // All cases share this path, so output left by one would make the later ones fail too.
        EXPECT_FALSE(fs::exists(out));
    }
    // The content version has its own name now; --version is the tool's.
    auto packed = RunToolCaptured({ZARN_PACK_EXE, "--source", src, "--out", out, "--package-version", "2.0.1"}, dir / "log");
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_NE(packed.out.find("zarn-pack: DefaultPackage 2.0.1:"), std::string::npos) << packed.out;
}

} // namespace
