// Image files as the image cache and downloads hand them over: anything is a texture or a
// refusal with a reason. A decoded texture holds every pixel of its size and encodes back to a
// PNG that decodes to the same pixels.
#include "Engine/Media/ImageCodec.h"
#include "fuzz/FuzzInput.h"

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto decoded = Engine::ImageCodec::Decode(Fuzz::Bytes(data, size));
    if (!decoded) {
        FUZZ_CHECK(!decoded.error().empty());
        return 0;
    }
    const Engine::Texture& texture = *decoded.value();
    FUZZ_CHECK(texture.hasPixels());
    FUZZ_CHECK(texture.width <= Engine::ImageCodec::MaxDimension && texture.height <= Engine::ImageCodec::MaxDimension);
    auto png = Engine::ImageCodec::EncodePNG(texture);
    FUZZ_CHECK(png.ok());
    auto again = Engine::ImageCodec::Decode(png.value());
    FUZZ_CHECK(again.ok() && again.value()->pixels == texture.pixels);
    return 0;
}
