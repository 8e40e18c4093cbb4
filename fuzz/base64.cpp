// Base64 texts (the text form of DES data): decoding takes a text or refuses it with a
// FormatError; what it gives encodes to a text that decodes to the same bytes, and any bytes
// encode to a text that decodes back to them.
#include "Engine/Text/Base64.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto bytes = Base64Decode(Fuzz::Text(data, size));
        FUZZ_CHECK(Base64Decode(Base64Encode(bytes)) == bytes);
    } catch (const FormatError&) {
    }
    std::vector<uint8_t> raw(data, data + size);
    FUZZ_CHECK(Base64Decode(Base64Encode(raw)) == raw);
    return 0;
}
