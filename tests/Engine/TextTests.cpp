#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Text/Base64.h"
#include "Engine/Text/Format.h"
#include "Engine/Text/Hex.h"
#include "Engine/Text/Utf8.h"

using namespace Engine::Text;

namespace {
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
} // namespace

TEST(Base64, RoundTripsAndMatchesTheRfcVectors)
{
    // RFC 4648, section 10.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), Bytes(c.plain));
    }
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, DecodingIsStrict)
{
    for (const char* bad : {"Zg", "Zg=", "Zg===", "Z===", "Zm9v\n", " Zm9v", "Zm 9v", "Zm9-", "Zm_v", "Z=9v", "=Zm9",
                            "Zg==Zg=="})
        EXPECT_THROW(Base64Decode(bad), FormatError) << bad;
}

TEST(Hex, TwoDigitsPerByteHighFirstInEitherCase)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char* lower;
        const char* upper;
    } cases[] = {
        {{}, "", ""},
        {{0x00, 0x0F, 0xF0}, "000ff0", "000FF0"}, // every byte keeps its leading zero
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "0123456789abcdef", "0123456789ABCDEF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToHex(c.bytes), c.lower);
        EXPECT_EQ(ToHex(c.bytes, HexCase::Upper), c.upper);
    }
    std::string out = "%";
    AppendHex(out, std::vector<uint8_t>{0x2F}, HexCase::Upper);
    EXPECT_EQ(out, "%2F");
}

TEST(Format, ReplacesIndexedItemsAndToleratesBadOnes)
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Name:{0},HTTPServerURL:{1} IsSDKLogin:{2}", "Name:dev,HTTPServerURL: IsSDKLogin:True"},
        {"{2}{1}{0}{0}", "Truedevdev"},
        {"{{0}} {{{0}}}", "{0} {dev}"},
        {"[{0,5}] [{0,-5}] [{1,3}]", "[  dev] [dev  ] [   ]"},
        {"{0:F2}|{ 0}|{0 }", "dev|{ 0}|dev"},
        {"{3} {-1} {x} {0", "{3} {-1} {x} {0"},
        {"}{", "}{"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, "dev", "", true), c.expected) << c.format;
    EXPECT_EQ(Format("{0}"), "{0}");
    EXPECT_EQ(Format("{0} {1}", std::optional<int>{}, 2.5), "null 2.5");
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters)
{
    EXPECT_EQ(DecodeUtf8("plain \xE4\xB8\xAD"), "plain \xE4\xB8\xAD");
    EXPECT_EQ(DecodeUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(DecodeUtf8("\xE4\xB8"), "\xEF\xBF\xBD");
    EXPECT_EQ(DecodeUtf8(""), "");
}
