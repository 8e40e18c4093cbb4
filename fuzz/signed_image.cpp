// Signed images and metadata images as they arrive with the content: an image opens only when
// its signature verifies for its name, and then its release is the one signed and its payload
// the rest of it; what opens is what was signed, and a changed release does not open. A
// metadata image reads only when it is exactly the image of its name.
#include <algorithm>
#include <array>
#include <cstdint>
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
        FUZZ_CHECK(opened->release <= ImageSignature::MaxRelease);
        FUZZ_CHECK(opened->payload.size() == size - ImageSignature::HeaderSize);
        FUZZ_CHECK(opened->payload.data() == data + ImageSignature::HeaderSize);
        // Signatures of this kind are deterministic: what opened is exactly what was signed.
        auto again = ImageSignature::Sign(opened->payload, "ZarnHot", opened->release, key);
        FUZZ_CHECK(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    }
    // The input signed as a payload, with a release taken from it, opens again under its name
    // only, with that release; any other release in its place does not open.
    uint32_t release = 0;
    std::memcpy(&release, data, std::min<size_t>(size, sizeof release));
    release &= ImageSignature::MaxRelease;
    auto image = ImageSignature::Sign(bytes, "Zarn", release, key);
    auto back = ImageSignature::Open(image, "Zarn", pub);
    FUZZ_CHECK(back && back->release == release && back->payload.size() == size &&
               (size == 0 || std::memcmp(back->payload.data(), data, size) == 0));
    FUZZ_CHECK(!ImageSignature::Open(image, "AppHot", pub));
    auto changed = image;
    changed[8 + (size % 4)] ^= static_cast<uint8_t>(1u << (size % 8));
    FUZZ_CHECK(!ImageSignature::Open(changed, "Zarn", pub));

    auto name = MetadataImage::Read(bytes);
    if (name) {
        auto made = MetadataImage::Make(name.value());
        FUZZ_CHECK(made.size() == size && std::memcmp(made.data(), data, size) == 0);
    }
    return 0;
}
