// The preference file as the device keeps it: anything is a set of typed values or a
// std::runtime_error with the reason (the store then keeps the file aside and starts empty).
#include "Engine/Platform/PlayerPrefs.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        Engine::PreferenceStore::ParseText(Fuzz::Text(data, size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
