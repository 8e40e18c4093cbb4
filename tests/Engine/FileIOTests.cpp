/*
 * Checks reading whole files, reading from an offset or in blocks, and replacing a file
 * atomically, on real files in a temporary folder of the test's own. Results carry either a value
 * or an error text, and the failure tests compare that text because it has to name the path and
 * the reason. The fixture writes its input with plain streams, so a fault in the code under test
 * cannot hide in the preparation. After a write the folder is listed to show that no temporary
 * file stays behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/IO/AtomicFile.h"
#include "Engine/IO/FileReader.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder and removes it afterwards.
class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        root_ = fs::temp_directory_path() / ("zarn-io-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of the same name.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Write(const std::string& name, std::string_view content)
    {
        fs::path path = root_ / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller reads it.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Lists folders as well as files, in no particular order; sort before comparing more than one
    // entry.
    std::vector<fs::path> Files() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            files.push_back(e.path());
        return files;
    }

    fs::path root_;
};

} // namespace

TEST_F(FileIOTest, ReadsTheWholeFileOrWhatFollowsAnOffset)
{
    std::string big(200 * 1024 + 7, '\0'); // several read blocks, zero bytes included
    // The pattern repeats every 251 bytes, which does not divide a power-of-two block size, so a
    // block that is repeated, lost or swapped shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 % 251);
    fs::path file = Write("big.bin", big);
    EXPECT_EQ(IO::ReadFile(file).value(), big);
    EXPECT_EQ(IO::ReadFile(file, 100000).value(), big.substr(100000));
    // An offset equal to the size is valid and yields nothing; one byte further is an error, as
    // the next test shows with 5 of 4 bytes.
    EXPECT_EQ(IO::ReadFile(file, big.size()).value(), "");
    EXPECT_EQ(IO::ReadFile(Write("empty", "")).value(), "");

    std::string blocks;
    auto count = IO::ReadFileBlocks(file, [&](std::string_view block) { blocks.append(block); });
    EXPECT_EQ(count.value(), big.size());
    EXPECT_EQ(blocks, big);
}

TEST_F(FileIOTest, ReadFailuresNameTheFileAndTheReason)
{
    fs::path file = Write("four", "abcd");
    // The reads happen while the table is built. A folder can be opened for reading on this
    // platform and fails at the first read, hence "cannot read" instead of "cannot open".
    struct Case {
        const char* what;
        Result<std::string> result;
        std::string error;
    } cases[] = {
        {"missing", IO::ReadFile(root_ / "missing"), "cannot open '" + (root_ / "missing").string() + "': No such file or directory"},
        {"folder", IO::ReadFile(root_), "cannot read '" + root_.string() + "': Is a directory"},
        {"offset past the end", IO::ReadFile(file, 5), "'" + file.string() + "' is shorter than the offset 5 (4 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result) << c.what;
        EXPECT_EQ(c.result.error(), c.error) << c.what;
    }
    bool called = false;
    auto blocks = IO::ReadFileBlocks(root_ / "missing", [&](std::string_view) { called = true; });
    EXPECT_FALSE(blocks);
    EXPECT_FALSE(called);
}

TEST_F(FileIOTest, AtomicWriteReplacesTheFileAndLeavesNothingElse)
{
    fs::path file = Write("prefs.json", "old");
    ASSERT_TRUE(IO::WriteFileAtomic(file, "new content", IO::MissingFolders::Fail));
    EXPECT_EQ(IO::ReadFile(file).value(), "new content");
    EXPECT_EQ(Files(), std::vector<fs::path>{file});

    fs::path nested = root_ / "a" / "b" / "c.bin";
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end.
    ASSERT_TRUE(IO::WriteFileAtomic(nested, std::string_view("\0\1", 2), IO::MissingFolders::Create));
    EXPECT_EQ(IO::ReadFile(nested).value(), std::string("\0\1", 2));
}

TEST_F(FileIOTest, AFailedAtomicWriteChangesNothing)
{
    // A file standing where a folder is needed fails for every user, whereas missing permissions
    // would not stop root.
    fs::path blocker = Write("blocker", "x");
    fs::path folder = root_ / "folder";
    fs::create_directory(folder);
    struct Case {
        const char* what;
        fs::path path;
        IO::MissingFolders folders;
        std::string error;
    } cases[] = {
        {"missing folder, not to be created", root_ / "absent" / "f", IO::MissingFolders::Fail,
         "cannot create '" + (root_ / "absent" / "f").string() + "': No such file or directory"},
        {"folder is a file", blocker / "f", IO::MissingFolders::Create,
         "cannot create the folder of '" + (blocker / "f").string() + "': Not a directory"},
        {"target is a folder", folder, IO::MissingFolders::Create, "cannot replace '" + folder.string() + "'"},
    };
    for (const auto& c : cases) {
        auto written = IO::WriteFileAtomic(c.path, "data", c.folders);
        ASSERT_FALSE(written) << c.what;
        // Compares the start only, since the row for the folder target leaves out the system's
        // reason at the end.
        EXPECT_EQ(written.error().substr(0, c.error.size()), c.error) << c.what;
    }
    auto files = Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{blocker, folder})); // no folder made, no temporary file left
    EXPECT_EQ(IO::ReadFile(blocker).value(), "x");
}
