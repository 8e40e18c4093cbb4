// The preference file as the device keeps it: anything is a set of typed values or a failure
// with the reason, never an exception (the store then keeps the file aside and starts empty).
#include "Engine/Platform/PlayerPrefs.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto values = Engine::PreferenceStore::ParseText(Fuzz::Text(data, size));
    FUZZ_CHECK(values || !values.error().empty());
    return 0;
}
