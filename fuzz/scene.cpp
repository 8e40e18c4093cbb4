// A scene from content: anything is a scene of checked templates or a failure with its reason
// (never an exception).
#include "Engine/Packages/PackageAssets.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto scene = AssetFactory::Create({"Scenes/Fuzz.scene", AssetKind::Scene, std::string(Fuzz::Text(data, size))});
    if (!scene) {
        FUZZ_CHECK(!scene.error().empty());
        return 0;
    }
    FUZZ_CHECK(std::dynamic_pointer_cast<SceneAsset>(*scene) != nullptr);
    return 0;
}
