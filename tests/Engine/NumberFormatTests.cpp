/*
 * Fixes the text form of numbers and the strictness of parsing, where a refusal quotes the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Text/NumberFormat.h"

using namespace Engine::Text;

// Plain digits are used up to 1e14 and down to 0.0001; beyond that comes an exponent with a sign
// and at least two digits. Negative zero keeps its sign.
TEST(NumberFormat, DoublesUseTheShortestEnUsText)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {-0.0, "-0"},        {1.5, "1.5"},        {0.1, "0.1"},
        {100, "100"},      {123456.789, "123456.789"}, {1e14, "100000000000000"},
        {1e15, "1E+15"},   {1.5e20, "1.5E+20"}, {0.0001, "0.0001"},  {0.00001, "1E-05"},
        {-2.5e-7, "-2.5E-07"}, {1e300, "1E+300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "\xE2\x88\x9E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
    // Digits must be chosen at float precision: 0.1f widened to double would print as
    // 0.10000000149011612.
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(3.14159f), "3.14159");
}

TEST(NumberFormat, ParsingIsStrict)
{
    EXPECT_EQ(ParseDouble("1.25").value(), 1.25);
    EXPECT_EQ(ParseDouble("+1e3").value(), 1000);
    EXPECT_EQ(ParseDouble("-.5").value(), -0.5);
    for (const char* bad : {"", "1,5", "1.5x", " 1", "+", "-", "+-5", "--5", "inf", "-Infinity", "nan", "1e400", "."})
        EXPECT_FALSE(ParseDouble(bad)) << bad;
    EXPECT_EQ(ParseDouble("1,5").error(), "'1,5' is not a number in range");
    EXPECT_EQ(ParseInteger("-42").value(), -42);
    EXPECT_EQ(ParseInteger("+42").value(), 42);
    // "+-42" guards against dropping the plus and then accepting the minus; the first text exceeds
    // 64 bits.
    for (const char* bad : {"99999999999999999999", "+-42", "-", "", "4 2", "0x10"})
        EXPECT_FALSE(ParseInteger(bad)) << bad;
    EXPECT_EQ(ParseInteger("x").error(), "'x' is not an integer");
}
