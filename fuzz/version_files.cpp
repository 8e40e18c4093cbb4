// The version file and the manifest's hash file, stored or from the server: each gives its one
// text or a failure, and what it gives is read back unchanged.
#include <algorithm>

#include "Engine/Packages/PackageManifest.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto text = Fuzz::Text(data, size);
    if (auto version = ParseVersionText(text)) {
        FUZZ_CHECK(IsSafeVersion(*version));
        auto again = ParseVersionText(*version);
        FUZZ_CHECK(again && *again == *version);
    }
    if (auto hash = ParseHashText(text)) {
        FUZZ_CHECK(hash->size() == 64);
        FUZZ_CHECK(std::all_of(hash->begin(), hash->end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }));
        auto again = ParseHashText(*hash);
        FUZZ_CHECK(again && *again == *hash);
    }
    return 0;
}
