/*
 * Pins the en-US text forms of dates, the conversion from Unix seconds to calendar fields, and the
 * culture-aware order of texts. Dates go from seconds plus an offset in minutes to a DateTime and
 * from there to text; the formatting itself applies no further offset. Expected values are fixed,
 * except for the current time, where a lower bound on the year and the text length are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Engine/Device.h"
#include "Engine/Text/Collation.h"
#include "Engine/Text/DateFormat.h"

using namespace Engine::Text;

TEST(DateFormat, EnUsGeneralAndUniversalSortablePatterns)
{
    // The rows cover the edges of the 12-hour clock: hour 0 is written as 12 AM and hour 12 as 12
    // PM. In the general form month, day and hour are not padded but the year has four digits, so
    // 999 becomes 0999; the sortable form pads every part.
    struct Case {
        DateTime t;
        const char* general;
        const char* sortable;
    } cases[] = {
        {{2027, 1, 1, 7, 19, 5}, "1/1/2027 7:19:05 AM", "2027-01-01 07:19:05Z"},
        {{2024, 5, 1, 13, 45, 9}, "5/1/2024 1:45:09 PM", "2024-05-01 13:45:09Z"},
        {{2024, 12, 31, 0, 0, 0}, "12/31/2024 12:00:00 AM", "2024-12-31 00:00:00Z"},
        {{2024, 2, 29, 12, 30, 59}, "2/29/2024 12:30:59 PM", "2024-02-29 12:30:59Z"},
        {{999, 3, 4, 23, 59, 59}, "3/4/0999 11:59:59 PM", "0999-03-04 23:59:59Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.t), c.general);
        EXPECT_EQ(FormatUniversalSortable(c.t), c.sortable);
    }
}

TEST(DateFormat, LocalTimeFollowsTheDeviceOffsetWithoutConvertingBack)
{
    // date -u -d @1714571109: Wed May  1 13:45:09 UTC 2024
    EXPECT_EQ(DateTime::FromUnixSeconds(1714571109), (DateTime{2024, 5, 1, 13, 45, 9}));
    // The offset can move the date too: 13:45 plus 8 hours stays on 1 May, while minus 14 hours
    // gives 23:45 on 30 April.
    EXPECT_EQ(DateTime::FromUnixSeconds(1714571109, 8 * 60), (DateTime{2024, 5, 1, 21, 45, 9}));
    EXPECT_EQ(DateTime::FromUnixSeconds(1714571109, -14 * 60), (DateTime{2024, 4, 30, 23, 45, 9}));
    EXPECT_EQ(DateTime::FromUnixSeconds(0), (DateTime{1970, 1, 1, 0, 0, 0}));
    // Negative seconds must round down to the earlier day; truncating towards zero would leave
    // this one on 1 January 1970.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1), (DateTime{1969, 12, 31, 23, 59, 59}));
    // The years 1 to 9999 and no further, whatever the offset.
    EXPECT_EQ(DateTime::FromUnixSeconds(-62135596800), (DateTime{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(DateTime::FromUnixSeconds(253402300799), (DateTime{9999, 12, 31, 23, 59, 59}));
    // The limits apply to the shifted time: 60 seconds too many and one minute back land exactly
    // on the last valid second.
    EXPECT_EQ(DateTime::FromUnixSeconds(253402300799 + 60, -1), (DateTime{9999, 12, 31, 23, 59, 59}));
    // The extremes also guard the arithmetic. INT32_MIN minutes times 60, wrapped to 32 bits,
    // would be 0 and pass as 1970, so the sum has to be formed without overflow before the range
    // is checked.
    struct Outside {
        int64_t seconds;
        int offsetMinutes;
    } outside[] = {{INT64_MAX, 0}, {INT64_MIN, 0},         {INT64_MAX, INT32_MIN}, {INT64_MIN, INT32_MAX},
                   {253402300800, 0}, {-62135596801, 0}, {253402300799, 1},      {0, INT32_MIN}};
    for (const auto& o : outside)
        EXPECT_THROW(DateTime::FromUnixSeconds(o.seconds, o.offsetMinutes), std::out_of_range) << o.seconds;
    DateTime now = DateTime::Now();
    EXPECT_GE(now.year, 2024);
    EXPECT_EQ(FormatUniversalSortable(now).size(), 20u);
}

// Versions are not compared number by number: "1.10.0" comes before "1.9.0" because 1 sorts before
// 9, and "2.0.0" after "10.0.0". Case decides only between otherwise equal letters, so "a" < "B"
// and yet "a" < "A"; an accented e falls between e and f.
TEST(Collation, VersionTextsCompareAsTextsInEnUs)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.10.0", "1.9.0", -1},  {"1.9.0", "1.10.0", 1}, {"1.0.0", "1.0.0", 0},  {"1.0.0", "1.0.1", -1},
        {"2.0.0", "10.0.0", 1},   {"1.0", "1.0.0", -1},   {"", "1.0.0", -1},      {"", "", 0},
        {"a", "B", -1},           {"b", "A", 1},          {"a", "A", -1},         {"1.0.0-beta", "1.0.0", 1},
        {"\xC3\xA9", "f", -1},    {"e", "\xC3\xA9", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareCulture(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Exactly -1, 0 or 1 whatever the distance between the texts.
    EXPECT_EQ(CompareCulture("0", "zzzzzzzzzzzz"), -1);
    EXPECT_EQ(CompareCulture("a\xFF", "a\xEF\xBF\xBD"), 0); // ill-formed UTF-8 compares as U+FFFD
}
