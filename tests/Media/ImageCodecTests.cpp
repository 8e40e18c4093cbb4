// Image files to textures and back: PNG round trips, the JPEG kinds, and the inputs that must be
// refused (with a reason, and before a huge size takes any memory).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Media/ImageCodec.h"
#include "ImageFiles.h"

using namespace MediaTests;
namespace Codec = Engine::ImageCodec;

namespace {

// The JPEG with its frame header claiming another size.
std::string JpegClaimingSize(std::string jpeg, uint16_t width, uint16_t height)
{
    // Looks for a frame header marker: 0xFF and then a byte from 0xC0 to 0xCF. 0xC4 lies in that
    // range but marks a Huffman table, so it is passed over. The bound i + 8 keeps the last byte
    // written below inside the string.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (static_cast<uint8_t>(jpeg[i]) == 0xFF && (static_cast<uint8_t>(jpeg[i + 1]) & 0xF0) == 0xC0 &&
            static_cast<uint8_t>(jpeg[i + 1]) != 0xC4) {
            // After the marker (2 bytes), the segment length (2) and the precision (1) comes the
            // height, then the width, both high byte first. 60000 is 0xEA60, so it is stored as
            // 0xEA, 0x60.
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    // Throwing fails the test at once; returning the file unchanged would hand the caller a JPEG
    // with its true size.
    throw std::logic_error("no frame header");
}

} // namespace

TEST(ImageCodecTest, PngRoundTripKeepsEveryPixel)
{
    // The last two sizes are not square, so a swap of width and height or a wrong row length would
    // show.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 5}, {64, 33}}) {
        auto original = Pattern(w, h, 3);
        auto png = Codec::EncodePNG(*original);
        ASSERT_TRUE(png) << png.error();
        auto decoded = Codec::Decode(png.value());
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded.value()->width, w);
        EXPECT_EQ(decoded.value()->height, h);
        EXPECT_EQ(decoded.value()->pixels, original->pixels) << w << "x" << h;
    }
}

TEST(ImageCodecTest, JpegKindsDecodeToOpaqueRgba)
{
    struct Case {
        const char* name;
        int components;
        bool progressive;
    };
    for (const Case& c : {Case{"rgb", 3, false}, Case{"grey", 1, false}, Case{"cmyk", 4, false},
                          Case{"progressive", 3, true}}) {
        auto decoded = Codec::Decode(Jpeg(40, 24, c.components, c.progressive));
        ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
        const auto& t = *decoded.value();
        EXPECT_EQ(t.width, 40) << c.name;
        EXPECT_EQ(t.height, 24) << c.name;
        ASSERT_TRUE(t.hasPixels()) << c.name;
        // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4.
        for (size_t i = 3; i < t.pixels.size(); i += 4)
            ASSERT_EQ(t.pixels[i], 255) << c.name << ": alpha at " << i;
        if (c.components == 1) {
            // Byte 200 starts pixel 50, which is column 10 of the second row in an image 40 wide.
            EXPECT_TRUE(t.pixels[200] == t.pixels[201] && t.pixels[201] == t.pixels[202]) << "grey stays grey";
        }
        if (c.components == 4) { // no ink at all, stored inverted: white
            // Jpeg() fills CMYK rows with 255. The margin of 5 allows for lossy compression.
            EXPECT_GE(t.pixels[0], 250);
        }
    }
}

TEST(ImageCodecTest, DamagedOrForeignInputIsRefusedWithAReason)
{
    const std::string png = Png(32, 32);
    const std::string jpeg = Jpeg(64, 64);
    std::string flipped = png;
    // Inverting all eight bits changes the byte whatever its value was.
    flipped[flipped.size() / 2] = static_cast<char>(~flipped[flipped.size() / 2]);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each reason is a part of the expected message. As RGBA, 100000 x 1 needs just 400,000 bytes,
    // so it tests a long side, while 10000 x 10000 would need 400 million.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"a page of text", "<html><body>Not Found</body></html>", "neither PNG nor JPEG"},
        {"PNG signature only", png.substr(0, 8), "PNG"},
        {"PNG cut in half", png.substr(0, png.size() / 2), "PNG"},
        {"PNG with a flipped byte", flipped, "PNG"},
        {"PNG claiming 100000 x 1", PngClaimingSize(png, 100000, 1), "too large"},
        {"PNG claiming 10000 x 10000", PngClaimingSize(png, 10000, 10000), "too large"},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "damaged JPEG"},
        {"JPEG header only", jpeg.substr(0, 20), "JPEG"},
        {"JPEG claiming 60000 x 60000", JpegClaimingSize(jpeg, 60000, 60000), "too large"},
    };
    for (const Case& c : cases) {
        auto decoded = Codec::Decode(c.bytes);
        // Has to stop the test here, because the next line reads the error of a failed result.
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_NE(decoded.error().find(c.reason), std::string::npos) << c.name << ": " << decoded.error();
    }
}

TEST(ImageCodecTest, ATextureWithoutPixelsCannotBeEncoded)
{
    // Built directly and not through Texture::Create, so it has a size but its pixel buffer was
    // not filled.
    Engine::Texture sizeOnly;
    sizeOnly.name = "logo";
    sizeOnly.width = 4;
    sizeOnly.height = 4;
    auto png = Codec::EncodePNG(sizeOnly);
    ASSERT_FALSE(png);
    EXPECT_NE(png.error().find("'logo' keeps no pixels"), std::string::npos) << png.error();
}
