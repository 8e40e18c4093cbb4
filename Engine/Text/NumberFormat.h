#pragma once
// Number texts in the "en-US" culture, made by our own code so that the host locale never
// matters: invariant digits, "." as the decimal point, no group separators, and the
// shortest text that reads back to the same value.
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Text {

std::string FormatInteger(int64_t value);
std::string FormatUnsigned(uint64_t value);
// Shortest round-trip text: fixed notation for decimal exponents -4..14, otherwise
// "1.5E+20" / "1E-07" (sign and at least two exponent digits). "NaN", "∞", "-∞".
std::string FormatDouble(double value);
std::string FormatFloat(float value);

// Strict "en-US" parsing: optional sign, digits, optional fraction and exponent; the whole
// text must be consumed. Returns false on anything else.
bool ParseDouble(std::string_view text, double& out);
bool ParseInteger(std::string_view text, int64_t& out);

} // namespace Engine::Text
