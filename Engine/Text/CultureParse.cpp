/*
 * Holds the full parsing rules behind the short inline readers of the header, which hand over any
 * text they cannot read directly; dates have no short path. Each parser trims the text but keeps
 * the original for its messages. The number and date parsers then read from left to right and
 * accept the text only when all of it has been used. Malformed text ends in Bad, a FormatError,
 * while a well-formed number that is too large throws std::overflow_error.
 */
#include "Engine/Text/CultureParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace Engine::Text {

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void Bad(std::string_view text, std::string_view what)
{
    throw FormatError(fmt::format("\"{}\" is not {}", text, what));
}

// Takes the sign off first and puts it back at the end, so the steps between see an unsigned
// number: " -12.5" becomes "12.5", which ParsePlainFloat reads as 125 / 10, and the result is
// negated. Texts it refuses, such as those with separators or an exponent, go through the scan
// below, which checks the form and builds a clean copy.
template <class F>
F ParseFloat(std::string_view original, std::string_view what)
{
    std::string_view text = Trim(original);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text == "Infinity")
        return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    if (text == "NaN")
        return std::numeric_limits<F>::quiet_NaN();

    if (F value; Internal::ParsePlainFloat(text, value))
        return negative ? -value : value;

    // The number without its group separators, for from_chars.
    std::string clean;
    size_t i = 0, digits = 0;
    int leadingDigits = 0;   // integer digits after leading zeros: the decimal magnitude
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            clean += c;
            ++digits;
            if (c != '0' || leadingDigits > 0)
                ++leadingDigits;
        } else if (c == ',' && digits > 0) {
            // Group sizes are not checked: "1,234.5" becomes "1234.5", and "1,2,3" reads as 123. A
            // comma before the first digit ends the scan instead and fails below for want of
            // digits.
            continue;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        clean += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits)
            clean += text[i];
    }
    if (digits == 0)
        Bad(original, what);
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t at = i + 1;
        bool minus = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            minus = text[at++] == '-';
        size_t first = at;
        // All digits are consumed, but accumulation stops once the value reaches 100000. It
        // therefore stays below a million and cannot overflow, however long the exponent is.
        for (; at < text.size() && IsDigit(text[at]); ++at)
            if (exponent < 100000)
                exponent = exponent * 10 + (text[at] - '0');
        if (at == first)
            Bad(original, what);
        exponent = minus ? -exponent : exponent;
        clean += fmt::format("e{}", exponent);
        i = at;
    }
    if (i != text.size())
        Bad(original, what);

    F value{};
    auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // from_chars reports both ends of the range with the same error, so the decimal magnitude
    // tells them apart: "1e400" gives 1 + 400 and throws, "1e-400" gives 1 - 400 and reads as
    // zero.
    if (error == std::errc::result_out_of_range) {
        // Too large overflows; too small is zero.
        if (leadingDigits + exponent > 0)
            throw std::overflow_error(fmt::format("\"{}\" is too large for {}", original, what));
        value = 0;
    } else if (error != std::errc() || end != clean.data() + clean.size()) {
        Bad(original, what);
    }
    return negative ? -value : value;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must be 1 to 12. ParseCultureDateTime tests it earlier in the
// same condition and relies on the short circuit.
int DaysIn(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// A run of 1 to `most` digits at `at`; -1 when there is none.
int Number(std::string_view text, size_t& at, size_t most, size_t* length = nullptr)
{
    size_t first = at;
    int value = 0;
    while (at < text.size() && IsDigit(text[at]) && at - first < most)
        value = value * 10 + (text[at++] - '0');
    // The digit count tells what the value cannot: "0005" has the value 5 but is four digits long,
    // which marks it as a year.
    if (length)
        *length = at - first;
    return at == first ? -1 : value;
}

// Setting bit 0x20 folds ASCII capitals onto small letters. Some other characters fold together
// too, such as '@' and '`', so one side must consist of letters only, as the words compared here
// do.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

} // namespace

int64_t Internal::ParseCultureIntegerText(std::string_view original, int64_t min, int64_t max)
{
    std::string_view text = Trim(original);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        Bad(original, "an integer");
    // Accumulated as a negative number, which reaches the most negative value too.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t lowestTenth = lowest / 10;
    constexpr int lowestLastDigit = -static_cast<int>(lowest % 10);
    int64_t value = 0;
    bool overflow = false;
    // The scan goes on after an overflow, so a long text with a stray letter is still reported as
    // malformed and not as out of range.
    for (char c : text) {
        if (!IsDigit(c))
            Bad(original, "an integer");
        int digit = c - '0';
        // Tested before multiplying, since the product itself could overflow. lowestTenth is
        // -922337203685477580 and lowestLastDigit is 8, so "-9223372036854775808" is just
        // accepted, while a 9 in the last place is an overflow.
        if (value < lowestTenth || (value == lowestTenth && digit > lowestLastDigit))
            overflow = true;
        else
            value = value * 10 - digit;
    }
    // The lowest value has no positive counterpart in 64 bits, so "9223372036854775808" without a
    // minus is an overflow.
    if (!negative) {
        if (value == std::numeric_limits<int64_t>::min())
            overflow = true;
        else
            value = -value;
    }
    if (overflow || value < min || value > max)
        throw std::overflow_error(fmt::format("\"{}\" is outside the range {} to {}", original, min, max));
    return value;
}

double Internal::ParseCultureDoubleText(std::string_view text) { return ParseFloat<double>(text, "a number"); }

float Internal::ParseCultureSingleText(std::string_view text) { return ParseFloat<float>(text, "a number"); }

bool Internal::ParseCultureBooleanText(std::string_view original)
{
    std::string_view text = Trim(original);
    if (EqualsIgnoreCase(text, "True"))
        return true;
    if (EqualsIgnoreCase(text, "False"))
        return false;
    Bad(original, "a boolean (True or False)");
}

// Reads three numbers first and decides their meaning afterwards: a first field of four digits
// means year, month, day, otherwise the month leads. "3/5/29" gives 5 March 2029 and "3/5/30"
// gives 5 March 1930. Fields out of range are a FormatError here, not an overflow.
DateTime ParseCultureDateTime(std::string_view original)
{
    std::string_view text = Trim(original);
    auto bad = [&]() { Bad(original, "a date and time"); };
    DateTime t;
    size_t at = 0, length = 0;
    int first = Number(text, at, 4, &length);
    if (first < 0 || at >= text.size() || (text[at] != '/' && text[at] != '-'))
        bad();
    // Remembered because the second separator must match the first: "2024-1/2" is refused.
    char separator = text[at++];
    int second = Number(text, at, 2);
    if (second < 0 || at >= text.size() || text[at] != separator)
        bad();
    ++at;
    size_t yearLength = 0;
    int third = Number(text, at, 4, &yearLength);
    if (third < 0)
        bad();
    bool isoOrder = length == 4;
    if (isoOrder) {
        t.year = first, t.month = second, t.day = third;
    } else if (separator == '/' && (yearLength == 4 || yearLength == 2)) {
        t.month = first, t.day = second;
        // Two-digit years fall within 1930-2029.
        t.year = yearLength == 4 ? third : (third < 30 ? 2000 + third : 1900 + third);
    } else {
        bad();
    }
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month))
        bad();
    if (at == text.size())
        return t;

    if (text[at] == 'T' && isoOrder)
        ++at;
    else if (IsWhite(text[at]))
        while (at < text.size() && IsWhite(text[at]))
            ++at;
    else
        bad();
    // Only a missing hour is caught here; its upper limit depends on whether an AM or PM marker
    // follows, so that check waits until the end.
    t.hour = Number(text, at, 2);
    if (t.hour < 0 || at >= text.size() || text[at] != ':')
        bad();
    ++at;
    t.minute = Number(text, at, 2);
    if (t.minute < 0 || t.minute > 59)
        bad();
    if (at < text.size() && text[at] == ':') {
        ++at;
        t.second = Number(text, at, 2);
        if (t.second < 0 || t.second > 59)
            bad();
    }
    size_t beforeMarker = at;
    while (at < text.size() && IsWhite(text[at]))
        ++at;
    std::string_view marker = text.substr(at);
    if (!marker.empty()) {
        bool pm = EqualsIgnoreCase(marker, "PM");
        // The marker needs white space before it, so "1:30PM" is refused, and it limits the hour
        // to 1 to 12, so "13:30 PM" is refused too.
        if ((!pm && !EqualsIgnoreCase(marker, "AM")) || at == beforeMarker || t.hour < 1 || t.hour > 12)
            bad();
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        t.hour = t.hour % 12 + (pm ? 12 : 0);
    } else if (t.hour > 23) {
        bad();
    }
    return t;
}

} // namespace Engine::Text
