#pragma once
// Texts read into values the way the base library's Parse reads them in the "en-US" culture,
// by our own code so that the host locale never matters:
//   integers  white space around, one leading sign, decimal digits only; beyond the type's
//             range is an overflow
//   floats    white space around, one leading sign, digits with ',' group separators after
//             the first digit, '.' as the decimal point, an exponent; "Infinity", "NaN"
//   booleans  "True" or "False" in any letter case, white space around (not "1" or "0")
//   dates     "M/d/yyyy", "yyyy-MM-dd" or "yyyy/M/d", optionally followed by a time "H:mm",
//             "H:mm:ss" or the 12-hour "h:mm[:ss] AM"/"PM" (after 'T' too for "yyyy-MM-dd")
// A text that does not read throws FormatError; one out of range throws std::overflow_error.
#include <cstdint>
#include <string_view>

#include "Engine/Text/Base64.h"
#include "Engine/Text/DateFormat.h"

namespace Engine::Text {

// Integers within [min, max].
int64_t ParseCultureInteger(std::string_view text, int64_t min, int64_t max);
double ParseCultureDouble(std::string_view text);
float ParseCultureSingle(std::string_view text);
bool ParseCultureBoolean(std::string_view text);
DateTime ParseCultureDateTime(std::string_view text);

} // namespace Engine::Text
