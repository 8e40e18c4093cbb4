// A scene from content: anything is a scene of checked templates or a ResourceError.
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Resources/Resources.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Packages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto scene = AssetFactory::Create({"Scenes/Fuzz.scene", AssetKind::Scene, std::string(Fuzz::Text(data, size))});
        FUZZ_CHECK(std::dynamic_pointer_cast<SceneAsset>(scene) != nullptr);
    } catch (const Engine::ResourceError&) {
    }
    return 0;
}
