#pragma once
// Signed images: code and metadata that arrive with the content carry an Ed25519 signature
// (Nettle's), made by the packer with the private key and checked here with the public key of
// the build before anything else reads the image. The envelope is
//
//   "ZSIG" | format 1 | three zero bytes | 64-byte signature | payload
//
// and the signature covers a context text, the image's name and the payload, so that one
// signed image cannot stand in for another of a different name.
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

class ImageSignature {
public:
    static constexpr size_t HeaderSize = 8 + 64;

    static std::vector<uint8_t> Sign(std::span<const uint8_t> payload, std::string_view name, const SigningKey& key);
    // The payload of a signed image; fails when the image is not signed, its signature does
    // not verify (a changed byte, another key), or it was signed under another name.
    static Result<std::span<const uint8_t>> Open(std::span<const uint8_t> image, std::string_view name,
        const VerifyKey& key);

    static VerifyKey PublicKeyOf(const SigningKey& key);
    // A new private key from the system's random source.
    static SigningKey NewSigningKey();

    // Keys as 64 hexadecimal digits, the form of key files and build settings.
    static std::string ToHex(std::span<const uint8_t, 32> key);
    static Result<std::array<uint8_t, 32>> FromHex(std::string_view text);
};

} // namespace Engine::Modules
