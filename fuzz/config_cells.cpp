// The cells of configuration rows, as the stored database gives them: every reader either
// gives a value or refuses the text with FormatError (std::overflow_error past a range), and
// an integer's own text reads back to it.
#include <stdexcept>
#include <string>

#include "Engine/Text/NumberFormat.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"
#include "fuzz/FuzzInput.h"

using Zarn::ConfigUtils;

FUZZ_QUIET_LOG

namespace {

template <class F>
void Refused(F&& read)
{
    try {
        read();
    } catch (const Engine::Text::FormatError&) {
    } catch (const std::overflow_error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto cell = Fuzz::Text(data, size);
    Refused([&] {
        int64_t value = ConfigUtils::GetValue<int64_t>(cell);
        FUZZ_CHECK(ConfigUtils::GetValue<int64_t>(Engine::Text::FormatInteger(value)) == value);
    });
    Refused([&] { ConfigUtils::GetValue<uint8_t>(cell); });
    Refused([&] { ConfigUtils::GetValue<float>(cell); });
    Refused([&] { ConfigUtils::GetValue<double>(cell); });
    Refused([&] { ConfigUtils::GetValue<bool>(cell); });
    Refused([&] { ConfigUtils::GetValue<Engine::Text::DateTime>(cell); });
    Refused([&] { ConfigUtils::GetArray_int(cell); });
    Refused([&] { FUZZ_CHECK(ConfigUtils::GetArray_string(cell).size() <= size + 1); });
    Refused([&] { ConfigUtils::GetListArray(cell); });
    Refused([&] { ConfigUtils::GetListListArray(cell); });
    return 0;
}
