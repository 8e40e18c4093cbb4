// The row mapper: cells read by their field's type name in the "en-US" rules, arrays and lists
// as they split, records filled in field order.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Engine/Core/Log.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

using Zarn::ConfigUtils;
using Engine::Text::FormatError;

namespace ConfigTest {

// Turns each result into text, so that one table can hold expected values of many types. A
// DateTime is written in a fixed, zero-padded form such as 2024-03-14 13:05:00. The rest goes to
// fmt, whose range support prints a vector as [1, 2, 3] and puts quotes around strings inside one.
template <class T>
std::string Show(const T& v)
{
    if constexpr (std::is_same_v<T, Engine::Text::DateTime>)
        return fmt::format("{}-{:02}-{:02} {:02}:{:02}:{:02}", v.year, v.month, v.day, v.hour, v.minute, v.second);
    else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t>)
        return fmt::format("{}", static_cast<int>(v));
    else
        return fmt::format("{}", v);
}

enum class Kind { Low, High };

// Rank and Count start at High and 9 rather than zero, so the test can tell a field that was reset
// from one that was left alone.
struct Hero {
    int32_t Id = 0;
    std::string Name;
    std::vector<int32_t> Skills;
    Kind Rank = Kind::High;
    uint32_t Count = 9;
    std::vector<std::vector<int32_t>> Pairs;
    static inline float Speed = 0;

    // The order of these Field calls decides which cell goes where: Id takes cell 0, Rank cell 3,
    // Pairs cell 5 and the static Speed cell 6.
    friend void DescribeRecord(Engine::Modules::TypeBuilder<Hero>& b)
    {
        b.Field("Id", &Hero::Id).Field("Name", &Hero::Name).Field("Skills", &Hero::Skills);
        b.Field("Rank", &Hero::Rank, "EKind").Field("Count", &Hero::Count, "UInt32");
        b.Field("Pairs", &Hero::Pairs).Field("Speed", &Hero::Speed);
    }
};

struct Item {
    int32_t Id = 0;
    bool Stackable = false;
    ZARN_RECORD(Item, Id, Stackable)
};

// The mapper makes this object through the constructor taking one string, passing it the cell; key
// keeps that text for the test to compare.
struct Lang {
    Lang() = default;
    explicit Lang(std::string k) : key(std::move(k)) {}
    std::string key;
};

// Title is held by pointer, so it can stay empty when no type is found to make it with.
struct Titled {
    int32_t Id = 0;
    std::shared_ptr<Lang> Title;
    ZARN_RECORD(Titled, Id, Title)
};

} // namespace ConfigTest

using namespace ConfigTest;

TEST(ConfigUtilsTest, CellsReadByTheirTypeName)
{
    // Format stands for text that does not have the form of its type, Overflow for a well-formed
    // number outside the range of its type. The two throw different exceptions, so "7.0" and
    // "2147483648" fail differently as Int32.
    enum Outcome { Value, Format, Overflow };
    struct Case {
        const char* type;
        const char* cell;
        // Hides the result type behind a string, so readers for all the types fit in the same
        // table.
        std::function<std::string(std::string_view)> read;
        Outcome outcome;
        const char* value = "";
    };
    // The argument serves only to carry a type: as(int32_t{}) gives a reader that calls
    // GetValue<int32_t>.
    auto as = [](auto tag) {
        using T = decltype(tag);
        return [](std::string_view cell) { return Show(ConfigUtils::GetValue<T>(cell)); };
    };
    auto array = [](auto tag) {
        using T = decltype(tag);
        return [](std::string_view cell) { return Show(ConfigUtils::GetArray<T>(cell)); };
    };
    // A semicolon separates the arrays and an underscore the numbers within one. The reader after
    // this one splits at # first, so "1_2;3#4_5" becomes two lists, [[1, 2], [3]] and [[4, 5]].
    auto list = [](std::string_view cell) { return Show(ConfigUtils::GetListArray(cell)); };
    auto lists = [](std::string_view cell) { return Show(ConfigUtils::GetListListArray(cell)); };
    // A comma after a digit is dropped wherever it stands, so "1,5" reads as 15, while ",5" is
    // refused. A value too small for a float becomes 0, but one too large overflows. An empty cell
    // is an error for a number and an empty array for the array readers. An empty piece is an
    // error in Int32[], an empty string in String[] and an empty array in a list: "1_2;" gives
    // [[1, 2], []]. Dates put the month before the day, and a date without a time means midnight.
    const Case cases[] = {
        {"Int32", "7", as(int32_t{}), Value, "7"},
        {"Int32", " \t-7 ", as(int32_t{}), Value, "-7"},
        {"Int32", "+7", as(int32_t{}), Value, "7"},
        {"Int32", "-2147483648", as(int32_t{}), Value, "-2147483648"},
        {"Int32", "2147483648", as(int32_t{}), Overflow},
        {"Int32", "", as(int32_t{}), Format},
        {"Int32", "7.0", as(int32_t{}), Format},
        {"Int32", "1 2", as(int32_t{}), Format},
        {"Int32", "--1", as(int32_t{}), Format},
        {"Int32", "000000000000000000000012", as(int32_t{}), Value, "12"},
        {"Byte", "255", as(uint8_t{}), Value, "255"},
        {"Byte", "-0", as(uint8_t{}), Value, "0"},
        {"Byte", "256", as(uint8_t{}), Overflow},
        {"Byte", "-1", as(uint8_t{}), Overflow},
        {"Int16", "-32769", as(int16_t{}), Overflow},
        {"Int64", "-9223372036854775808", as(int64_t{}), Value, "-9223372036854775808"},
        {"Int64", "9223372036854775808", as(int64_t{}), Overflow},
        {"Single", "1,5", as(float{}), Value, "15"},
        {"Single", " -2.5e3 ", as(float{}), Value, "-2500"},
        {"Single", ".5", as(float{}), Value, "0.5"},
        {"Single", " -0.25 ", as(float{}), Value, "-0.25"},
        {"Single", "1.2.3", as(float{}), Format},
        {"Single", "1e-60", as(float{}), Value, "0"},
        {"Single", "Infinity", as(float{}), Value, "inf"},
        {"Single", ",5", as(float{}), Format},
        {"Single", "1e", as(float{}), Format},
        {"Single", "1.5f", as(float{}), Format},
        {"Single", "3.5e38", as(float{}), Overflow},
        {"Double", "1,234.5", as(double{}), Value, "1234.5"},
        {"Double", "1e309", as(double{}), Overflow},
        {"Boolean", "true", as(bool{}), Value, "true"},
        {"Boolean", " TRUE ", as(bool{}), Value, "true"},
        {"Boolean", "False", as(bool{}), Value, "false"},
        {"Boolean", "1", as(bool{}), Format},
        {"String", "", as(std::string{}), Value, ""},
        {"String", " abc ", as(std::string{}), Value, " abc "},
        {"DateTime", "3/14/2024", as(Engine::Text::DateTime{}), Value, "2024-03-14 00:00:00"},
        {"DateTime", "2024-03-14 13:05:09", as(Engine::Text::DateTime{}), Value, "2024-03-14 13:05:09"},
        {"DateTime", "3/14/2024 1:05 PM", as(Engine::Text::DateTime{}), Value, "2024-03-14 13:05:00"},
        {"DateTime", "1/1/2024 12:00:00 AM", as(Engine::Text::DateTime{}), Value, "2024-01-01 00:00:00"},
        {"DateTime", "2/30/2024", as(Engine::Text::DateTime{}), Format},
        {"DateTime", "3/14/2024 25:00", as(Engine::Text::DateTime{}), Format},
        {"Int32[]", "1;2;3", array(int32_t{}), Value, "[1, 2, 3]"},
        {"Int32[]", "1;;2", array(int32_t{}), Format},
        {"Int32[]", " 1; -2;+3 ;0000000000000000000004", array(int32_t{}), Value, "[1, -2, 3, 4]"},
        {"Int32[]", "1; ;2", array(int32_t{}), Format},
        {"Int32[]", "1;2147483648", array(int32_t{}), Overflow},
        {"Int16[]", "-32768;32767", array(int16_t{}), Value, "[-32768, 32767]"},
        {"Int16[]", "32768", array(int16_t{}), Overflow},
        {"Byte[]", "1;256", array(uint8_t{}), Overflow},
        {"Int64[]", "9223372036854775807;-9223372036854775808", array(int64_t{}), Value,
         "[9223372036854775807, -9223372036854775808]"},
        {"Int64[]", "9999999999999999999", array(int64_t{}), Overflow},
        {"Int32[]", "", array(int32_t{}), Value, "[]"},
        {"String[]", "a;;b", array(std::string{}), Value, "[\"a\", \"\", \"b\"]"},
        {"String[]", "", array(std::string{}), Value, "[]"},
        {"list of int arrays", "1_2;3_4", list, Value, "[[1, 2], [3, 4]]"},
        {"list of int arrays", "1_2;", list, Value, "[[1, 2], []]"},
        {"list of int arrays", "", list, Value, "[]"},
        {"list of int arrays", "1_x", list, Format},
        {"list of int arrays", " 1_-2; 3 ", list, Value, "[[1, -2], [3]]"},
        {"list of lists of int arrays", "1_2;3#4_5", lists, Value, "[[[1, 2], [3]], [[4, 5]]]"},
        {"list of lists of int arrays", "1;2;3#4", lists, Value, "[[[1], [2], [3]], [[4]]]"},
        {"list of lists of int arrays", "", lists, Value, "[]"},
    };
    for (const Case& c : cases) {
        // The rows share the same check lines, so a failure needs the type and cell to show which
        // row it came from.
        SCOPED_TRACE(std::string(c.type) + " \"" + c.cell + "\"");
        switch (c.outcome) {
        case Value: EXPECT_EQ(c.read(c.cell), c.value); break;
        case Format: EXPECT_THROW(c.read(c.cell), FormatError); break;
        case Overflow: EXPECT_THROW(c.read(c.cell), std::overflow_error); break;
        }
    }
}

// Plain decimal cells read by a shortcut where their digits are exact; it must round as the
// full reading does, at the edges of exactness too.
TEST(ConfigUtilsTest, PlainDecimalsRoundAsTheFullReading)
{
    std::vector<uint64_t> digits;
    for (uint64_t d = 0; d < 2000; d += 7)
        digits.push_back(d);
    // A float holds each whole number up to 2^24, so 16777217 is the first one that has to be
    // rounded.
    for (uint64_t edge : {uint64_t(1) << 24, uint64_t(1) << 53})
        for (uint64_t d = edge - 40; d < edge + 40; ++d)
            digits.push_back(d);
    digits.push_back(999999999999999);
    for (uint64_t d : digits) {
        std::string text = std::to_string(d);
        for (size_t point = 0; point <= text.size() && text.size() < 15; ++point) {
            std::string cell = text.substr(0, point) + "." + text.substr(point);
            for (const std::string& c : {cell, text}) {
                float f = 0;
                double g = 0;
                // The standard parser supplies the expected values. The float is parsed from the
                // text as well, not converted from the double, because rounding twice can end on a
                // different float.
                std::from_chars(c.data(), c.data() + c.size(), f);
                std::from_chars(c.data(), c.data() + c.size(), g);
                SCOPED_TRACE(c);
                // Exact equality is meant here: a result one rounding step away from the full
                // reading counts as a failure.
                EXPECT_EQ(ConfigUtils::GetValue<float>(c), f);
                EXPECT_EQ(ConfigUtils::GetValue<double>(c), g);
            }
        }
    }
}

TEST(ConfigUtilsTest, ARowFillsTheRecordsFieldsInOrder)
{
    // The count covers the whole process and may already include types from other tests, so the
    // check after the loop looks at its growth.
    size_t reflected = ConfigUtils::ReflectedTypeCount();
    // Eight cells for seven fields: the last one is ignored. The cells "1" and "5" belong to Rank
    // and Count and are used up even though their values are not read, which keeps the later cells
    // lined up with Pairs and Speed.
    std::vector<std::string> row = {"12", "Arin", "1;2", "1", "5", "1_2;3", "2.5", "an extra cell"};
    // The second pass meets types that are already reflected and has to fill the same values
    // without raising the count.
    for (int pass = 0; pass < 2; ++pass) {
        Hero hero = ConfigUtils::ToObject<Hero>(row);
        EXPECT_EQ(hero.Id, 12);
        EXPECT_EQ(hero.Name, "Arin");
        EXPECT_EQ(hero.Skills, (std::vector<int32_t>{1, 2}));
        // Types the table does not name get their zero value, whatever the constructor gave.
        EXPECT_EQ(hero.Rank, Kind::Low);
        EXPECT_EQ(hero.Count, 0u);
        EXPECT_EQ(hero.Pairs, (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));
        EXPECT_EQ(Hero::Speed, 2.5f);   // static fields take their cell too
        Item item = ConfigUtils::ToObject<Item>(std::vector<std::string>{"3", " true "});
        EXPECT_TRUE(item.Stackable);
    }
    EXPECT_EQ(ConfigUtils::ReflectedTypeCount(), reflected + 2);   // each record type reflected once

    // Skills, the third field, has no cell here. A short row is an error, unlike one that is too
    // long.
    std::vector<std::string> shortRow = {"12", "Arin"};
    EXPECT_THROW(ConfigUtils::ToObject<Hero>(shortRow), std::out_of_range);
    // The piece x makes the array reader fail on Skills, and its FormatError passes through
    // ToObject to the caller.
    std::vector<std::string> badCell = {"12", "Arin", "1;x", "", "", "", "0"};
    EXPECT_THROW(ConfigUtils::ToObject<Hero>(badCell), FormatError);
    EXPECT_THROW(ConfigUtils::ToObject(nullptr, row), std::invalid_argument);
}

// Takes a Lang field through the states of the type resolver: none set, one that finds nothing,
// one that finds a type, and none again.
TEST(ConfigUtilsTest, LangFieldsNeedTheHotFixCode)
{
    Engine::Modules::RecordType<Lang>();   // a class named Lang, known before the record that holds it
    std::vector<std::string> row = {"1", "title_key"};
    // Without the hot-fix code there is no Lang type to make the text with.
    EXPECT_THROW(ConfigUtils::ToObject<Titled>(row), std::invalid_argument);
    // The editor form takes none for the field, says so, and goes on.
    Engine::LogCapture log;
    Titled titled = ConfigUtils::ToObjectWithEditor<Titled>(row);
    EXPECT_EQ(titled.Id, 1);
    EXPECT_FALSE(titled.Title);
    EXPECT_EQ(log.Texts(Engine::LogType::Error), std::vector<std::string>{"Not Editor"});

    // With the hot-fix code's types the cell makes the class the resolver finds by full name.
    Engine::Modules::TypeRegistry types;
    std::vector<std::string> asked;
    // The resolver holds references to two locals of this test, so it must be taken away before
    // they go out of scope. It notes the name it was asked for and looks up "Hot.Lang" whatever
    // that name was.
    ConfigUtils::SetTypeResolver([&](std::string_view name) {
        asked.emplace_back(name);
        return types.Find("Hot.Lang");
    });
    EXPECT_THROW(ConfigUtils::ToObject<Titled>(row), std::invalid_argument);   // none yet
    // Until this line the lookup comes back empty. The constructor taking a string is registered
    // too, as the cell is handed to it.
    types.Type<Lang>("Hot.Lang").Constructor<std::string>();
    Titled made = ConfigUtils::ToObject<Titled>(row);
    // Cleared before the ASSERT below, which on failure would leave the test and keep a resolver
    // that refers to dead locals.
    ConfigUtils::SetTypeResolver({});
    ASSERT_TRUE(made.Title);
    EXPECT_EQ(made.Title->key, "title_key");
    // One entry for the failed call and one for the successful one. The miss was not remembered,
    // which is why registering the type afterwards took effect.
    EXPECT_EQ(asked, (std::vector<std::string>{"ConfigTest.Lang", "ConfigTest.Lang"}));   // the field's full type name
    // The type found earlier is not kept either: once the resolver is gone, the field is refused
    // again.
    EXPECT_THROW(ConfigUtils::ToObject<Titled>(row), std::invalid_argument);
}
