// An object template from content: anything is a template or a ResourceError, and a template
// that reads is made live (its fields read into the engine's components) and destroyed again,
// or refused with a ResourceError that leaves nothing behind.
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "fuzz/FuzzInput.h"

FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::shared_ptr<Engine::ObjectTemplate> made;
    try {
        made = Engine::ObjectTemplate::Parse("Fuzz/Template", Fuzz::Text(data, size));
    } catch (const Engine::ResourceError&) {
        return 0;
    }
    try {
        Engine::SceneObject& copy = Engine::Instantiate(*made);
        Engine::SceneObject::DestroyImmediate(&copy);
    } catch (const Engine::ResourceError&) {
    }
    Engine::Runtime::I().DestroyAll();
    return 0;
}
