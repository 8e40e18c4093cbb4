// DES-CBC on stored or downloaded bytes. The input is a 32-bit key argument (little endian)
// and the data: decrypting gives bytes or none (with an error line), never more than it was
// given; encrypting the data and decrypting it gives it back; the text form takes Base64 or
// refuses it with a FormatError.
#include <optional>
#include <string>

#include "Engine/Text/Base64.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "fuzz/FuzzInput.h"

using Zarn::MD5Utils;

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    int32_t key = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    MD5Utils::Bytes payload(data + 4, data + size);

    if (auto plain = MD5Utils::DecryptDES(std::optional(payload), key))
        FUZZ_CHECK(plain->size() < payload.size());
    if (auto cipher = MD5Utils::EncryptDES(std::optional(payload), key))
        FUZZ_CHECK(MD5Utils::DecryptDES(cipher, key) == payload);
    try {
        MD5Utils::DecryptDES(std::optional(std::string(payload.begin(), payload.end())), key);
    } catch (const Engine::Text::FormatError&) {
    }
    return 0;
}
