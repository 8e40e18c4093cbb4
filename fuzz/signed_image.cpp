// Signed images and metadata images as they arrive with the content: an image opens only when
// its signature verifies for its name, and then its payload is the rest of it; what opens is
// what was signed. A metadata image reads only when it is exactly the image of its name.
#include <array>
#include <cstring>

#include "Engine/Modules/ImageSignature.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "fuzz/FuzzInput.h"

using Engine::Modules::ImageSignature;
using Engine::Modules::MetadataImage;

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Engine::Modules::SigningKey key = [] {
        Engine::Modules::SigningKey k{};
        for (size_t i = 0; i < k.size(); ++i)
            k[i] = static_cast<uint8_t>(i * 7 + 1);
        return k;
    }();
    static const auto pub = ImageSignature::PublicKeyOf(key);
    auto bytes = Fuzz::Bytes(data, size);

    auto opened = ImageSignature::Open(bytes, "ZarnHot", pub);
    if (opened) {
        FUZZ_CHECK(opened->size() == size - ImageSignature::HeaderSize);
        FUZZ_CHECK(opened->data() == data + ImageSignature::HeaderSize);
    }
    // The input signed as a payload opens again under its name only.
    auto image = ImageSignature::Sign(bytes, "Zarn", key);
    auto back = ImageSignature::Open(image, "Zarn", pub);
    FUZZ_CHECK(back && back->size() == size && (size == 0 || std::memcmp(back->data(), data, size) == 0));
    FUZZ_CHECK(!ImageSignature::Open(image, "AppHot", pub));

    auto name = MetadataImage::Read(bytes);
    if (name) {
        auto made = MetadataImage::Make(name.value());
        FUZZ_CHECK(made.size() == size && std::memcmp(made.data(), data, size) == 0);
    }
    return 0;
}
