// "en-US" number texts and the dates made from Unix times: a text is a number or refused, a
// number's own text reads back to the same value, and a time outside the years 1 to 9999 is
// std::out_of_range.
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Engine/Text/DateFormat.h"
#include "Engine/Text/NumberFormat.h"
#include "fuzz/FuzzInput.h"

using namespace Engine::Text;

namespace {

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void DateOf(int64_t seconds, int offsetMinutes)
{
    try {
        DateTime t = DateTime::FromUnixSeconds(seconds, offsetMinutes);
        FUZZ_CHECK(t.year >= 1 && t.year <= 9999);
        FUZZ_CHECK(FormatUniversalSortable(t).size() == 20);
        FormatGeneral(t);
    } catch (const std::out_of_range&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto text = Fuzz::Text(data, size);
    double d = 0;
    if (auto parsed = ParseDouble(text); parsed && std::isfinite(*parsed)) {
        auto back = ParseDouble(FormatDouble(*parsed));
        FUZZ_CHECK(back && SameDouble(*back, *parsed));
    }
    if (auto i = ParseInteger(text)) {
        auto back = ParseInteger(FormatInteger(*i));
        FUZZ_CHECK(back && *back == *i);
        DateOf(*i, 0);
    }
    // The raw bytes as a value: its text reads back the same.
    if (size >= sizeof(double) + sizeof(int32_t)) {
        std::memcpy(&d, data, sizeof d);
        if (std::isfinite(d)) {
            auto back = ParseDouble(FormatDouble(d));
            FUZZ_CHECK(back && SameDouble(*back, d));
        }
        int64_t seconds = 0;
        int32_t offset = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        std::memcpy(&offset, data + sizeof seconds, sizeof offset);
        DateOf(seconds, offset);
    }
    return 0;
}
