#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/IO/FileReader.h"
#include "Engine/Core/Log.h"
#include "Engine/Text/Base64.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "ByteTexts.h"

using Engine::LogCapture;
using Engine::LogType;
using Zarn::MD5Utils;
using Bytes = MD5Utils::Bytes;

namespace {

// The vectors below were made with `openssl enc -des-cbc -K <key> -iv 0123456789ABCDEF`, the
// key being the ASCII bytes of the first eight characters of key + kAddend.
constexpr int32_t kAddend = 10000000;
constexpr std::array<uint8_t, 8> kIV{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::string TempPath(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path() / ("zarn-core-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void WriteFile(const std::string& path, std::string_view content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadText(const std::string& path) { return Engine::IO::ReadFile(path).value(); }

Bytes ReadBytes(const std::string& path) { return FromText(ReadText(path)); }

class DesTest : public ::testing::Test {
protected:
    void SetUp() override { MD5Utils::UseKeysForTests(kIV, kAddend); }
    void TearDown() override { MD5Utils::ResetForTests(); }
};

} // namespace

TEST(MD5Utils, TextFormsAgreeWithTheReferenceDigests)
{
    // md5sum / python hashlib.
    struct Case {
        std::string text;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"Zarn \xE4\xB8\xAD\xE6\x96\x87", "4391577cf78e39f884879b53c8f25d60"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MD5Utils::MD5(c.text), c.md5) << c.text;
        EXPECT_EQ(MD5Utils::MD5ByteFile(FromText(c.text)), c.md5);
        EXPECT_EQ(MD5Utils::MD5Server(c.text), c.md5);
        std::string upper = c.md5;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(MD5Utils::MD5Server(c.text, false), upper);
    }
}

TEST(MD5Utils, FileDigestsAndSizes)
{
    std::string empty = TempPath("empty.bin"), abc = TempPath("abc.bin");
    WriteFile(empty, "");
    WriteFile(abc, "abc");
    int64_t size = -1;
    EXPECT_EQ(MD5Utils::MD5File(empty, size), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(MD5Utils::MD5File(abc, size), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(size, 3);
    EXPECT_EQ(MD5Utils::MD5File(abc), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THROW(MD5Utils::MD5File(TempPath("missing.bin")), std::runtime_error);
}

TEST_F(DesTest, MatchesVectorsOfAnIndependentTool)
{
    struct Case {
        int32_t key;
        std::string plain;
        const char* cipher;
    } cases[] = {
        {12345678, "abc", "11336b01c8d9a329"},                                  // key text "22345678"
        {12345678, "", "410df0e94ece58e1"},                                     // one block of padding
        {12345678, "abcdefgh", "613c1d7b39c892415cc559b49ae9d9cc"},             // a whole extra block
        {12345678, "The quick brown fox", "db7ff4a7b03791e8ac271fbb1403b875ebec59a50c7dc446"},
        {-30000000, "abc", "e8ee0e9ddb0e5ebf"},                                 // "-2000000": the sign counts
        {std::numeric_limits<int32_t>::max(), "abc", "2ed86f446d199599"},        // wraps to "-2137483..."
    };
    for (const auto& c : cases) {
        auto cipher = MD5Utils::EncryptDES(std::optional<Bytes>(FromText(c.plain)), c.key);
        ASSERT_TRUE(cipher) << c.plain;
        EXPECT_EQ(*cipher, FromHex(c.cipher)) << c.plain;
        auto plain = MD5Utils::DecryptDES(std::optional<Bytes>(*cipher), c.key);
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain, FromText(c.plain));
    }
}

TEST_F(DesTest, TextFormsUseBase64AndUtf8)
{
    const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 text";
    auto cipher = MD5Utils::EncryptDES(std::optional<std::string>(text), 12345678);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(*cipher, "7HFt+YyVVWc1vGCNu6DrYQ==");
    EXPECT_EQ(MD5Utils::DecryptDES(cipher, 12345678), text);

    LogCapture log;
    EXPECT_EQ(MD5Utils::DecryptDES(std::optional<std::string>(""), 12345678), "");
    EXPECT_EQ(MD5Utils::DecryptDES(std::optional<std::string>(), 12345678), std::nullopt);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_THROW(MD5Utils::EncryptDES(std::optional<std::string>(), 12345678), std::invalid_argument);
    for (const char* bad : {"7HFt+YyVVWc1vGCNu6DrYQ=", "7HFt+YyV VWc1vGCNu6DrYQ==", "7HFt+YyVVWc1vGCN=6DrYQ==",
                            "7HFt-YyVVWc1vGCNu6DrYQ==", "7HFt+YyVVWc1vGCNu6Dr===="})
        EXPECT_THROW(MD5Utils::DecryptDES(std::optional<std::string>(bad), 12345678), Engine::Text::FormatError)
            << bad;
}

TEST_F(DesTest, BadInputGivesNoneAndOneErrorLine)
{
    auto cipher = *MD5Utils::EncryptDES(std::optional<Bytes>(FromText("secret payload")), 12345678);
    Bytes truncated(cipher.begin(), cipher.end() - 1);
    struct Case {
        const char* what;
        std::optional<Bytes> data;
        int32_t key;
    } cases[] = {
        // 12345679 would not do: "8" and "9" differ only in the parity bit that DES ignores.
        {"wrong key", cipher, 12345670},
        {"7 bytes", Bytes(7, 0x41), 12345678},
        {"not whole blocks", truncated, 12345678},
        {"empty cipher", Bytes{}, 12345678},
        {"none", std::nullopt, 12345678},
        {"short key text", cipher, -5000000}, // 5000000: seven characters
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(MD5Utils::DecryptDES(c.data, c.key), std::nullopt) << c.what;
        EXPECT_EQ(log.Count(LogType::Error), 1u) << c.what;
    }
    LogCapture log;
    EXPECT_EQ(MD5Utils::EncryptDES(std::optional<Bytes>(FromText("x")), -5000000), std::nullopt);
    EXPECT_EQ(MD5Utils::EncryptDES(std::optional<Bytes>(), 12345678), std::nullopt);
    EXPECT_EQ(MD5Utils::EncryptDES(std::optional<std::string>("x"), -9999999), std::nullopt);
    EXPECT_EQ(log.Count(LogType::Error), 3u);
}

TEST_F(DesTest, EncryptFileWritesExactlyTheCipherBytes)
{
    std::string in = TempPath("plain.txt"), out = TempPath("cipher.bin");
    WriteFile(in, "The quick brown fox");
    WriteFile(out, std::string(100, 'x')); // replaced, not overwritten in place
    MD5Utils::EncryptDESFile(in, out, 12345678);
    EXPECT_EQ(ReadBytes(out), FromHex("db7ff4a7b03791e8ac271fbb1403b875ebec59a50c7dc446"));
    EXPECT_EQ(ReadText(in), "The quick brown fox");
}

TEST_F(DesTest, EncryptFileOntoItselfKeepsTheData)
{
    std::string path = TempPath("inplace.txt");
    WriteFile(path, "The quick brown fox");
    MD5Utils::EncryptDESFile(path, path, 12345678);
    auto cipher = ReadBytes(path);
    EXPECT_EQ(cipher, FromHex("db7ff4a7b03791e8ac271fbb1403b875ebec59a50c7dc446"));
    EXPECT_EQ(MD5Utils::DecryptDES(std::optional<Bytes>(cipher), 12345678), FromText("The quick brown fox"));
}

TEST_F(DesTest, EncryptFileFailuresWriteNoOutput)
{
    std::string in = TempPath("fail-in.txt"), out = TempPath("fail-out.bin");
    std::string missingFolder = TempPath("no-such-folder");
    WriteFile(in, "data");
    std::filesystem::remove(out);
    std::filesystem::remove_all(missingFolder);
    struct Case {
        const char* what;
        std::string in, out;
        int32_t key;
    } cases[] = {
        {"missing input", TempPath("no-such-file"), out, 12345678},
        {"short key text", in, out, -5000000},
        {"folder is a file", in, in + "/out", 12345678},
        {"folder does not exist", in, missingFolder + "/out.bin", 12345678},
    };
    for (const auto& c : cases) {
        LogCapture log;
        MD5Utils::EncryptDESFile(c.in, c.out, c.key);
        EXPECT_EQ(log.Count(LogType::Error), 1u) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(missingFolder)); // not created on the way
    EXPECT_EQ(ReadText(in), "data");
}

TEST(ContentKeys, BuildSettingsGiveEightCharacterKeysForTheHotFixSeed)
{
    EXPECT_EQ(Zarn::ContentKeys::DesIV().size(), 8u);
    // The hot-fix images are decrypted with the seed: its key text must be long enough.
    auto sum = static_cast<int64_t>(Zarn::ContentKeys::HotFixSeed()) + Zarn::ContentKeys::DesKeyAddend();
    EXPECT_GE(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(sum))).size(), 8u);
    Engine::LogCapture log;
    auto plain = std::optional<Bytes>(FromText("image"));
    auto cipher = MD5Utils::EncryptDES(plain, Zarn::ContentKeys::HotFixSeed());
    ASSERT_TRUE(cipher);
    EXPECT_EQ(MD5Utils::DecryptDES(cipher, Zarn::ContentKeys::HotFixSeed()), plain);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DesTest, EncryptFileOfAFileThatGivesLessThanItAnnouncesEncryptsWhatItGives)
{
    // Kernel attribute files announce 4096 bytes and give only a few: the cipher holds those
    // few, not a block of zeros after them.
    std::string source;
    for (const char* f : {"/sys/devices/system/cpu/online", "/sys/kernel/profiling", "/sys/kernel/uevent_seqnum"}) {
        std::error_code ec;
        if (std::filesystem::file_size(f, ec) == 4096 && !ec && ::access(f, R_OK) == 0) {
            source = f;
            break;
        }
    }
    if (source.empty())
        GTEST_SKIP() << "no kernel attribute file to read";
    std::string out = TempPath("short-out.bin");
    WriteFile(out, "previous content");
    LogCapture log;
    MD5Utils::EncryptDESFile(source, out, 12345678);
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    auto plain = MD5Utils::DecryptDES(std::optional<Bytes>(ReadBytes(out)), 12345678);
    ASSERT_TRUE(plain);
    EXPECT_LT(plain->size(), 4096u);
    EXPECT_EQ(*plain, ReadBytes(source));
}
