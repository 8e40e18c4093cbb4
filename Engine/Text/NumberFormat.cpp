/*
 * Turns numbers into "en-US" text and back through std::to_chars and std::from_chars, which ignore
 * the locale. Both floating-point formatters share one template that takes the shortest digits and
 * the exponent apart and lays them out again. The parsers check the sign and the character after
 * it, then let from_chars read the rest and demand that it stops at the end of the text. Failures
 * come back as a Result that quotes the input.
 */
#include "Engine/Text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace Engine::Text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
size_t SignLength(std::string_view text) { return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0; }

// Rewrites the shortest scientific text of to_chars ("1.2345e+20") into the culture's form.
template <class F>
std::string FormatShortest(F value)
{
    // NaN and the infinities leave first, since their text has no 'e' to split at below.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    int exponent = std::atoi(sci.c_str() + e + 1);
    bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    std::string out = negative ? "-" : "";
    if (exponent > -5 && exponent < 15) {
        // With digits "12" and exponent -4, three zeros follow the point: 0.00012.
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // 1234.5 has digits "12345" and exponent 3, so intLen is 4 and the point goes after
            // "1234"; 1500 has digits "15" and is padded with two zeros.
            size_t intLen = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += '.';
                out += digits.substr(intLen);
            }
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
}

} // namespace

std::string FormatInteger(int64_t value)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatUnsigned(uint64_t value)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatDouble(double value) { return FormatShortest(value); }
// Formatted as a float, not widened first: 0.1f gives "0.1", where the double of the same value
// needs many more digits.
std::string FormatFloat(float value) { return FormatShortest(value); }

namespace {

Failure NotA(const char* what, std::string_view text)
{
    return Fail("'" + std::string(text) + "' is not " + what);
}

} // namespace

Result<double> ParseDouble(std::string_view text)
{
    // from_chars takes a "-" but no "+", and also "inf" and "nan": one sign at most, then a
    // digit or the decimal point.
    size_t first = SignLength(text);
    // Looking past one sign also rejects "+-5", which would otherwise pass once the plus is cut
    // off.
    if (first >= text.size() || !(IsDigit(text[first]) || text[first] == '.'))
        return NotA("a number", text);
    std::string_view digits = text[0] == '+' ? text.substr(1) : text;
    double out = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), out, std::chars_format::general);
    // "1.5x" stops short of the end and "1e999" is out of range; both fail here.
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
        return NotA("a number in range", text);
    return out;
}

Result<int64_t> ParseInteger(std::string_view text)
{
    size_t first = SignLength(text);
    if (first >= text.size() || !IsDigit(text[first]))
        return NotA("an integer", text);
    // The minus stays in, so the lowest int64_t can be read without negating a value that does not
    // fit.
    std::string_view digits = text[0] == '+' ? text.substr(1) : text;
    int64_t out = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
        return NotA("an integer in range", text);
    return out;
}

} // namespace Engine::Text
