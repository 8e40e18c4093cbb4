#pragma once
// Signed images: code and metadata that arrive with the content carry an Ed25519 signature
// (Nettle's), made by the packer with the private key and checked here with the public key of
// the build before anything else reads the image. The envelope is
//
//   "ZSIG" | format 2 | three zero bytes | release (4 bytes, little end first)
//          | 64-byte signature | payload
//
// and the signature covers a context text, the image's name, the release and the payload, so
// that one signed image cannot stand in for another of a different name, and its release
// number cannot be changed: the host refuses a release older than one it has run.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Result.h"

namespace Engine::Modules {

using SigningKey = std::array<uint8_t, 32>;   // the private key (its seed); never logged or shown
using VerifyKey = std::array<uint8_t, 32>;    // the public key

// What a verified image holds: its release and its payload (a view into the image).
struct OpenedImage {
    uint32_t release = 0;
    std::span<const uint8_t> payload;
};

class ImageSignature {
public:
    static constexpr size_t HeaderSize = 8 + 4 + 64;
    // Releases are 0 to this; they fit the preference store's integers.
    static constexpr uint32_t MaxRelease = 0x7FFFFFFF;

    // Throws std::invalid_argument for a release above MaxRelease.
    static std::vector<uint8_t> Sign(std::span<const uint8_t> payload, std::string_view name, uint32_t release,
        const SigningKey& key);
    // The release and payload of a signed image; fails when the image is not signed, its
    // signature does not verify (a changed byte, another key), or it was signed under another
    // name.
    static Result<OpenedImage> Open(std::span<const uint8_t> image, std::string_view name, const VerifyKey& key);

    static VerifyKey PublicKeyOf(const SigningKey& key);
    // A new private key from the system's random source; fails when it gives none.
    static Result<SigningKey> NewSigningKey();

    // Keys as 64 hexadecimal digits, the form of key files and build settings.
    static std::string ToHex(std::span<const uint8_t, 32> key);
    static Result<std::array<uint8_t, 32>> FromHex(std::string_view text);
};

} // namespace Engine::Modules
