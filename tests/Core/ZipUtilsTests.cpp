#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "ByteTexts.h"

using Zarn::ZipError;
using Zarn::ZipUtils;
using Bytes = ZipUtils::Bytes;

namespace {

// python3: zlib.compress(b"hello hello hello hello", 9)
const char* kHelloStream = "78dacb48cdc9c957c8402701680308b1";

Bytes Pseudorandom(size_t n)
{
    Bytes out(n);
    uint32_t x = 2463534242u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

} // namespace

TEST(ZipUtils, CompressWritesALevelNineZlibStream)
{
    EXPECT_EQ(ZipUtils::Compress(FromText("hello hello hello hello")), FromHex(kHelloStream));
    Bytes empty = ZipUtils::Compress({});
    EXPECT_EQ(empty, FromHex("78da030000000001"));
    EXPECT_TRUE(ZipUtils::Decompress(empty).empty());
    for (size_t n : {1u, 1023u, 1024u, 5000u, 300000u}) {
        Bytes data = Pseudorandom(n);
        Bytes packed = ZipUtils::Compress(data);
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], 0xDA);
        EXPECT_EQ(ZipUtils::Decompress(packed), data) << n;
    }
}

TEST(ZipUtils, DecompressReadsAnIndependentStreamAndIgnoresTrailingBytes)
{
    Bytes stream = FromHex(kHelloStream);
    EXPECT_EQ(ZipUtils::Decompress(stream), FromText("hello hello hello hello"));
    Bytes framed = FromText("HEAD");
    framed.insert(framed.end(), stream.begin(), stream.end());
    framed.insert(framed.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(ZipUtils::Decompress(framed, 4, static_cast<int32_t>(stream.size()) + 4),
              FromText("hello hello hello hello"));
    EXPECT_TRUE(ZipUtils::Decompress(Bytes{}).empty());
    EXPECT_TRUE(ZipUtils::Decompress(Bytes{}, 0, 0).empty());
}

TEST(ZipUtils, DecompressRejectsARangeOutsideTheInput)
{
    Bytes stream = FromHex(kHelloStream);
    auto size = static_cast<int32_t>(stream.size());
    struct Case {
        int32_t offset, count;
    } cases[] = {{-1, 4}, {0, -1}, {0, size + 1}, {size, 1}, {1, size}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_THROW(ZipUtils::Decompress(stream, c.offset, c.count), std::out_of_range) << c.offset << "," << c.count;
    for (const auto& c : {Case{3, 7}, Case{0, 1}, Case{1, 0}, Case{-1, 0}})
        EXPECT_THROW(ZipUtils::Decompress(Bytes{}, c.offset, c.count), std::out_of_range) << c.offset << "," << c.count;
    EXPECT_NO_THROW(ZipUtils::Decompress(stream, 0, size));
}

TEST(ZipUtils, DamagedStreamsRaiseWithoutLooping)
{
    Bytes data = Pseudorandom(4000);
    Bytes stream = ZipUtils::Compress(data);
    // Cut short anywhere before the end of the stream.
    for (size_t cut = 1; cut < stream.size(); cut += cut < 16 ? 1 : 97)
        EXPECT_THROW(ZipUtils::Decompress(Bytes(stream.begin(), stream.begin() + static_cast<long>(cut))), ZipError)
            << cut;
    EXPECT_THROW(ZipUtils::Decompress(Bytes(stream.begin(), stream.end() - 1)), ZipError);

    Bytes badHeader = stream;
    badHeader[0] = 0x79;
    Bytes badAdler = stream;
    badAdler.back() ^= 0xFF;
    Bytes badBody = stream;
    badBody[stream.size() / 2] ^= 0xFF;
    Bytes dictionary = FromHex("78bb0000000100"); // FDICT set
    Bytes rawDeflate(stream.begin() + 2, stream.end());
    for (const Bytes* bad : {&badHeader, &badAdler, &badBody, &dictionary, &rawDeflate})
        EXPECT_THROW(ZipUtils::Decompress(*bad), ZipError);
    EXPECT_THROW(ZipUtils::Decompress(FromText("not zlib at all")), ZipError);
}

// A small stream that claims a large output stops at the limit; a stream of exactly the limit
// inflates, and its buffer never grew past the limit.
TEST(ZipUtils, DecompressStopsAtItsLimitAndNeverHoldsMore)
{
    constexpr size_t limit = 100000;
    struct Case {
        size_t inflated;
        bool fits;
    };
    for (const Case& c : {Case{limit, true}, Case{limit + 1, false}, Case{size_t{16} << 20, false}}) {
        SCOPED_TRACE(c.inflated);
        const Bytes stream = ZipUtils::Compress(Bytes(c.inflated, 0));
        if (!c.fits) {
            try {
                ZipUtils::Decompress(stream, limit);
                ADD_FAILURE() << "inflated past the limit";
            } catch (const ZipError& e) {
                EXPECT_NE(std::string(e.what()).find("limit of 100000 bytes"), std::string::npos) << e.what();
            }
            EXPECT_THROW(ZipUtils::Decompress(stream, 0, static_cast<int32_t>(stream.size()), limit), ZipError);
            continue;
        }
        Bytes out = ZipUtils::Decompress(stream, limit);
        EXPECT_EQ(out.size(), limit);
        EXPECT_LE(out.capacity(), limit);
    }
    // The default limit takes any real table.
    EXPECT_EQ(ZipUtils::Decompress(ZipUtils::Compress(Bytes(limit, 1))).size(), limit);
}
