// The package manifest, as a server sends it or the cache keeps it: anything is a manifest or a
// ManifestError, and a manifest reads back the same once written out.
#include "Engine/Packages/PackageManifest.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto manifest = PackageManifest::Parse(Fuzz::Text(data, size));
        std::string written = manifest.ToJson();
        FUZZ_CHECK(PackageManifest::Parse(written).ToJson() == written);
    } catch (const ManifestError&) {
    }
    return 0;
}
