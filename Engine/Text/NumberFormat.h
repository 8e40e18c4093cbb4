#pragma once
// Number texts in the "en-US" culture, made by our own code so that the host locale never
// matters: invariant digits, "." as the decimal point, no group separators, and the
// shortest text that reads back to the same value.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::Text {

using Engine::Result;

std::string FormatInteger(int64_t value);
std::string FormatUnsigned(uint64_t value);
// Shortest round-trip text: fixed notation for decimal exponents -4..14, otherwise
// "1.5E+20" / "1E-07" (sign and at least two exponent digits). "NaN", "∞", "-∞".
std::string FormatDouble(double value);
std::string FormatFloat(float value);

// Strict "en-US" parsing: optional sign, digits, optional fraction and exponent; the whole
// text must be consumed. Anything else, or a value out of range, is an error.
Result<double> ParseDouble(std::string_view text);
Result<int64_t> ParseInteger(std::string_view text);

} // namespace Engine::Text
