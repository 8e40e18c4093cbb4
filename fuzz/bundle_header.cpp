// A bundle's body (magic, format, header JSON, payload), as it comes from the cache after its
// CRC check: anything is a body or a failure with its reason (never an exception), and a body
// written again reads the same.
#include "Engine/Packages/BundleFormat.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto body = BundleFormat::ReadBody(Fuzz::Text(data, size));
    if (!body) {
        FUZZ_CHECK(!body.error().empty());
        return 0;
    }
    auto again = BundleFormat::ReadBody(BundleFormat::WriteBody(body->name, body->entries));
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->name == body->name);
    FUZZ_CHECK(again->entries.size() == body->entries.size());
    for (size_t i = 0; i < body->entries.size(); ++i) {
        FUZZ_CHECK(again->entries[i].path == body->entries[i].path);
        FUZZ_CHECK(again->entries[i].kind == body->entries[i].kind);
        FUZZ_CHECK(again->entries[i].data == body->entries[i].data);
    }
    return 0;
}
