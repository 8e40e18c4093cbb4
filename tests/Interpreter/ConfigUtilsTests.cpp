// The row mapper's interpreter forms: rows mapped onto script records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterSupport.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

using namespace InterpreterTests;
using Zarn::ConfigUtils;

namespace {

// A row is matched to Hero.fields by position, so the eight cells must stay in the order of the
// eight fields. The two functions cover both call forms: map picks the record type with brackets,
// mapPlain passes it as an argument.
constexpr const char* kRecords = R"(
    ConfigUtils = import("Zarn.ConfigUtils")
    local Lang = class("Game.Lang")
    function Lang:ctor(key) self.key = key end
    Hero = class("Game.Hero")
    Hero.fields = { "id:Int32", "name:String", "tags:Int32[]", "lists:List<Int32[]>",
                    "groups:List<List<Int32[]>>", "title:Game.Lang", "brave:Boolean", "rank:UInt32" }
    function Hero:ctor() self.rank = 5 end
    function map(cells) return ConfigUtils.ToObject[Hero](cells) end
    function mapPlain(cells) return ConfigUtils.ToObject(Hero, cells) end
    cells = { "7", "Ann", "1;2;3", "1_2;", "1_2;3#4_5", "hero.title", " TRUE ", "9" }
)";

} // namespace

TEST(ConfigUtilsInterpreter, TheGenericFormMapsScriptRecordsOnceRedirected)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, kRecords);
    // Without the redirection the call reaches the compiled mapper, which refuses a script class.
    auto refused = domain->Run("map(cells)");
    EXPECT_NE(refused.error().find("Zarn.ConfigUtils.ToObject<Game.Hero>: the compiled mapper maps compiled records only"),
              std::string::npos)
        << refused.error();

    ConfigUtils::RegisterInterpreterRedirection(*domain);
    // The count belongs to ConfigUtils and not to the domain, so the test compares it with its
    // value before the mapping instead of with a fixed number.
    size_t reflected = ConfigUtils::ReflectedTypeCount();
    RunScript(*domain, "hero = map(cells) again = map(cells) plain = mapPlain(cells)");
    EXPECT_EQ(ConfigUtils::ReflectedTypeCount(), reflected + 1) << "one record type, reflected once";
    for (const char* record : {"hero", "plain"}) {
        std::string r = record;
        EXPECT_EQ(Evaluate<ScriptObject>(*domain, r)->Type().FullName(), "Game.Hero");
        EXPECT_EQ(Evaluate<int>(*domain, r + ".id"), 7);
        EXPECT_EQ(Evaluate<std::string>(*domain, r + ".name"), "Ann");
        EXPECT_EQ(Evaluate<std::vector<int>>(*domain, r + ".tags"), (std::vector<int>{1, 2, 3}));
        // The semicolon parts the lists and the underscore their numbers. "1_2;" gives {1, 2} and,
        // from the empty piece after the semicolon, an empty list.
        EXPECT_EQ(Evaluate<std::vector<std::vector<int>>>(*domain, r + ".lists"),
                  (std::vector<std::vector<int>>{{1, 2}, {}}));
        // One level more, with # between the groups: "1_2;3#4_5" splits into "1_2;3" and "4_5",
        // then into {1, 2}, {3} and {4, 5}.
        EXPECT_EQ(Evaluate<std::vector<std::vector<std::vector<int>>>>(*domain, r + ".groups"),
                  (std::vector<std::vector<std::vector<int>>>{{{1, 2}, {3}}, {{4, 5}}}));
        // A field typed with a script class is built by passing the cell to its constructor, which
        // stores it as key.
        EXPECT_EQ(Evaluate<std::string>(*domain, r + ".title.key"), "hero.title");
        EXPECT_EQ(Evaluate<ScriptObject>(*domain, r + ".title")->Type().FullName(), "Game.Lang");
        EXPECT_TRUE(Evaluate<bool>(*domain, r + ".brave"));
        EXPECT_TRUE(Evaluate<bool>(*domain, r + ".rank == nil")) << "an unlisted type clears what the constructor set";
    }
    // The reflection is shared between calls, but each call makes a new record.
    EXPECT_FALSE(Evaluate<bool>(*domain, "hero == again"));
}

TEST(ConfigUtilsInterpreter, BadRowsAndBadCallsRaiseAndReturnNoRecord)
{
    auto domain = RegisteredDomain();
    RunScript(*domain, kRecords);
    ConfigUtils::RegisterInterpreterRedirection(*domain);
    struct Case {
        const char* call;
        const char* fragment;
    };
    // A nil row counts as a row of 0 cells, while a number is refused as the wrong type. In '1;;2'
    // the empty middle piece is an error, not a zero or a gap. Booleans are words, so '1' is
    // refused.
    const Case cases[] = {
        {"map({ '7', 'Ann' })", "Game.Hero has 8 fields, the row only 2 cells"},
        {"map(nil)", "the row only 0 cells"},
        {"map({ 'x', 'Ann', '', '', '', '', 'true', '0' })", "\"x\" is not an integer"},
        {"map({ '7', 'Ann', '1;;2', '', '', '', 'true', '0' })", "\"\" is not an integer"},
        {"map({ '7', 'Ann', '', '', '', '', '1', '0' })", "\"1\" is not a boolean"},
        {"map(12)", "Expected String[], got number"},
        {"map({ {} })", "Expected String, got table"},
        {"ConfigUtils.ToObject[import('Engine.IDisposable')]({})", "Engine.IDisposable is not a script class"},
        {"ConfigUtils.ToObject(Hero)", "Zarn.ConfigUtils.ToObject takes 2 arguments, got 1"},
    };
    for (const Case& c : cases) {
        // Emptied before the call, so a record left by an earlier case cannot be taken for this
        // one's result.
        RunScript(*domain, "result = nil");
        auto status = domain->Run(std::string("result = ") + c.call);
        ASSERT_FALSE(status.ok()) << c.call;
        EXPECT_NE(status.error().find(c.fragment), std::string::npos) << c.call << " -> " << status.error();
        EXPECT_TRUE(Evaluate<bool>(*domain, "result == nil"));
    }
    RunScript(*domain, "Hero.fields = nil local Bare = class('Game.Bare') Bare.fields = { 'oops' }");
    // The row is empty too, yet the error names the field entry: the field list is checked before
    // the cells are counted. The index is Lua's, counting from 1.
    auto badFields = domain->Run("ConfigUtils.ToObject[import('Game.Bare')]({})");
    EXPECT_NE(badFields.error().find("Game.Bare.fields[1] is not \"name:Type\""), std::string::npos) << badFields.error();
}

// The plain form depends on one registered domain. Only the first is registered, while the second
// runs the same script and so has a Game.Hero of its own.
TEST(ConfigUtilsInterpreter, ThePlainFormGoesThroughTheDomainItWasRegisteredFor)
{
    auto first = RegisteredDomain();
    RunScript(*first, kRecords);
    ConfigUtils::RegisterInterpreterRedirection(*first);
    auto second = RegisteredDomain();
    RunScript(*second, kRecords);
    auto other = second->Run("mapPlain(cells)");
    EXPECT_NE(other.error().find("Game.Hero belongs to another domain than the registered one"), std::string::npos)
        << other.error();
    // The registration does not keep its domain alive. Once this last reference is dropped, the
    // error changes from a foreign class to no registered domain.
    first.reset();
    auto gone = second->Run("mapPlain(cells)");
    EXPECT_NE(gone.error().find("no interpreter domain is registered"), std::string::npos) << gone.error();
}
