// An object template from content: anything is a template or a failure with its reason (never
// an exception), and a template that reads is made live (its fields read into the engine's
// components) and destroyed again, or refused with its reason, leaving nothing behind.
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "fuzz/FuzzInput.h"

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto made = Engine::ObjectTemplate::Parse("Fuzz/Template", Fuzz::Text(data, size));
    if (!made) {
        FUZZ_CHECK(!made.error().empty());
        return 0;
    }
    if (auto copy = Engine::TryInstantiate(**made); copy) {
        if (*copy)
            Engine::SceneObject::DestroyImmediate(copy->get());
    } else {
        FUZZ_CHECK(!copy.error().empty());
    }
    Engine::Runtime::I().DestroyAll();
    return 0;
}
