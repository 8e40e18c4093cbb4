// The package manifest, as a server sends it or the cache keeps it: anything is a manifest or a
// failure with its reason (never an exception), and a manifest reads back the same once written
// out.
#include "Engine/Packages/PackageManifest.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto manifest = PackageManifest::Parse(Fuzz::Text(data, size));
    if (!manifest) {
        FUZZ_CHECK(!manifest.error().empty());
        return 0;
    }
    std::string written = manifest->ToJson();
    auto again = PackageManifest::Parse(written);
    FUZZ_CHECK(again && again->ToJson() == written);
    return 0;
}
