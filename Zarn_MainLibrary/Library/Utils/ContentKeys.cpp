#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"

#include <cstdint>
#include <cstddef>
#include <limits>

#if !defined(ZARN_DES_IV) || !defined(ZARN_DES_KEY_ADDEND) || !defined(ZARN_HOTFIX_SEED)
#error "The content keys come from the build settings ZARN_DES_IV, ZARN_DES_KEY_ADDEND and ZARN_HOTFIX_SEED"
#endif

namespace Zarn::ContentKeys {
namespace {

constexpr unsigned kIV[] = {ZARN_DES_IV};
static_assert(sizeof kIV / sizeof kIV[0] == 8, "ZARN_DES_IV must list exactly 8 bytes");
constexpr bool BytesFit()
{
    for (unsigned b : kIV)
        if (b > 0xFF)
            return false;
    return true;
}
static_assert(BytesFit(), "every byte of ZARN_DES_IV must be at most 0xFF");

constexpr long long kAddend = ZARN_DES_KEY_ADDEND;
constexpr long long kSeed = ZARN_HOTFIX_SEED;
static_assert(kAddend >= std::numeric_limits<int32_t>::min() && kAddend <= std::numeric_limits<int32_t>::max(),
              "ZARN_DES_KEY_ADDEND must be a 32-bit signed integer");
static_assert(kSeed >= std::numeric_limits<int32_t>::min() && kSeed <= std::numeric_limits<int32_t>::max(),
              "ZARN_HOTFIX_SEED must be a 32-bit signed integer");

constexpr uint8_t kPublicKey[] = {
#include "HotFixPublicKey.inc"
};
static_assert(sizeof kPublicKey == 32, "the hot-fix public key is 32 bytes");

} // namespace

std::array<uint8_t, 8> DesIV()
{
    std::array<uint8_t, 8> iv{};
    for (std::size_t i = 0; i < iv.size(); ++i)
        iv[i] = static_cast<uint8_t>(kIV[i]);
    return iv;
}

int32_t DesKeyAddend() { return static_cast<int32_t>(kAddend); }

int32_t HotFixSeed() { return static_cast<int32_t>(kSeed); }

std::array<uint8_t, 32> HotFixPublicKey()
{
    std::array<uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = kPublicKey[i];
    return key;
}

} // namespace Zarn::ContentKeys
