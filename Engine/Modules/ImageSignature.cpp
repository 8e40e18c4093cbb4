#include "Engine/Modules/ImageSignature.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <nettle/eddsa.h>

#include "Engine/Text/Hex.h"

namespace Engine::Modules {

namespace {

constexpr uint8_t Magic[4] = {'Z', 'S', 'I', 'G'};
constexpr uint8_t Format = 2;
constexpr std::string_view Context = "zarn signed image 2";
constexpr size_t ReleaseAt = 8;
constexpr size_t SignatureAt = 12;

static_assert(ED25519_KEY_SIZE == 32 && ED25519_SIGNATURE_SIZE == 64);

// What the signature covers: the context, the name and a zero byte, the release as the
// envelope holds it, then the payload.
std::vector<uint8_t> Message(std::span<const uint8_t> payload, std::string_view name, const uint8_t* release)
{
    std::vector<uint8_t> message(Context.size() + 1 + name.size() + 1 + 4 + payload.size());
    uint8_t* at = message.data();
    std::memcpy(at, Context.data(), Context.size());
    at += Context.size() + 1;
    std::memcpy(at, name.data(), name.size());
    at += name.size() + 1;
    std::memcpy(at, release, 4);
    at += 4;
    if (!payload.empty())
        std::memcpy(at, payload.data(), payload.size());
    return message;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<uint8_t> ImageSignature::Sign(std::span<const uint8_t> payload, std::string_view name, uint32_t release,
    const SigningKey& key)
{
    if (release > MaxRelease)
        throw std::invalid_argument("a release is at most " + std::to_string(MaxRelease));
    std::vector<uint8_t> image(HeaderSize);
    std::memcpy(image.data(), Magic, sizeof Magic);
    image[4] = Format;
    for (size_t i = 0; i < 4; ++i)
        image[ReleaseAt + i] = static_cast<uint8_t>(release >> (8 * i));
    VerifyKey pub = PublicKeyOf(key);
    auto message = Message(payload, name, image.data() + ReleaseAt);
    ed25519_sha512_sign(pub.data(), key.data(), message.size(), message.data(), image.data() + SignatureAt);
    image.insert(image.end(), payload.begin(), payload.end());
    return image;
}

Result<OpenedImage> ImageSignature::Open(std::span<const uint8_t> image, std::string_view name, const VerifyKey& key)
{
    if (image.size() < HeaderSize || std::memcmp(image.data(), Magic, sizeof Magic) != 0)
        return Fail("the image is not signed");
    if (image[4] != Format || image[5] || image[6] || image[7])
        return Fail("the image's signature is of an unknown format");
    OpenedImage opened;
    opened.payload = image.subspan(HeaderSize);
    auto message = Message(opened.payload, name, image.data() + ReleaseAt);
    if (!ed25519_sha512_verify(key.data(), message.size(), message.data(), image.data() + SignatureAt))
        return Fail("the image's signature does not verify (the image was changed, or signed with another key)");
    // Read only now that the signature has vouched for it.
    for (size_t i = 0; i < 4; ++i)
        opened.release |= static_cast<uint32_t>(image[ReleaseAt + i]) << (8 * i);
    if (opened.release > MaxRelease)
        return Fail("the image's release is out of range");
    return opened;
}

VerifyKey ImageSignature::PublicKeyOf(const SigningKey& key)
{
    VerifyKey pub{};
    ed25519_sha512_public_key(pub.data(), key.data());
    return pub;
}

Result<SigningKey> ImageSignature::NewSigningKey()
{
    SigningKey key{};
    size_t done = 0;
    while (done < key.size()) {
        ssize_t n = ::getrandom(key.data() + done, key.size() - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(std::string("no random source for a new key: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    return key;
}

std::string ImageSignature::ToHex(std::span<const uint8_t, 32> key) { return Text::ToHex(key); }

Result<std::array<uint8_t, 32>> ImageSignature::FromHex(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    std::array<uint8_t, 32> key{};
    if (text.size() != 64)
        return Fail("a key is 64 hexadecimal digits");
    for (size_t i = 0; i < key.size(); ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return Fail("a key is 64 hexadecimal digits");
        key[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return key;
}

} // namespace Engine::Modules
