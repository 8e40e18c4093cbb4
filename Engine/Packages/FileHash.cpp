/*
 * Hashes content with nettle's SHA-256, from memory or block by block from a file, and computes
 * zlib's CRC-32 over memory.
 */
#include "Engine/Packages/FileHash.h"

#include <nettle/sha2.h>
#include <zlib.h>

#include "Engine/IO/FileReader.h"
#include "Engine/Text/Hex.h"

namespace Engine::Packages {

std::string Sha256Hex(std::string_view bytes)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
    return Text::ToHex(digest);
}

Result<std::string> Sha256FileHex(const std::filesystem::path& path)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    auto read = IO::ReadFileBlocks(path, [&](std::string_view block) {
        sha256_update(&ctx, block.size(), reinterpret_cast<const uint8_t*>(block.data()));
    });
    // A read that fails part way gives an error, never the digest of the part read so far.
    if (!read)
        return Fail(read.error());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
    return Text::ToHex(digest);
}

uint32_t Crc32(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, which can be narrower than size_t, so long input goes
        // in pieces of at most 1 GiB: 2.5 GiB takes three. Empty input skips the loop and gives 0.
        uInt chunk = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace Engine::Packages
