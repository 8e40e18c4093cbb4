/*
 * Captures log output to check how CLog joins mixed values into a line and which levels its switch
 * silences, then checks how AppSetupEvent hands steps to its callback. The switch and the callback
 * are static, so the tests that change them also put them back. LogCapture keeps entries in the
 * order they were written, which lets the checks go by index.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Engine/Core/Log.h"
#include "Zarn_MainLibrary/AppSetupEvent.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

using Engine::LogCapture;
using Engine::LogType;
using Zarn::CLog;

namespace {
// Restores the switch from a destructor, since a failed ASSERT returns from the test early and
// would otherwise leave logging off for later tests.
struct SwitchGuard {
    ~SwitchGuard() { CLog::SetIsShowLog(true); }
};
} // namespace

TEST(CLog, JoinsValuesWithTheirTextForms)
{
    LogCapture log;
    const char* missing = nullptr;
    CLog::Log("a", missing, 3);
    CLog::Log();
    // 0.1f has to be formatted as a float: widened to double first, it would print as
    // 0.10000000149011612.
    CLog::Log(true, false, 1.5, 0.1f, -2, std::optional<int>{}, std::string("text"));
    auto lines = log.Texts(LogType::Info);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "a, null, 3");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "True, False, 1.5, 0.1, -2, null, text");
}

TEST(CLog, SwitchGatesOnlyTheOrdinaryLevels)
{
    SwitchGuard restore;
    LogCapture log;
    CLog::SetIsShowLog(false);
    EXPECT_FALSE(CLog::IsDebug());
    CLog::Log("x");
    CLog::Warning("x");
    CLog::LogStackTrace("x");
    CLog::ErrorStackTrace("x");
    EXPECT_TRUE(log.Entries().empty());
    CLog::Error("e");
    CLog::Sys("s", 2);
    CLog::Debug();
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[0].text, "e");
    EXPECT_EQ(entries[1].type, LogType::Info);
    EXPECT_EQ(entries[1].text, "<color=#FF8000>[SYS:]s, 2</color>");
    EXPECT_EQ(entries[2].text, "<color=#00FF00>[Debug:]</color>");

    CLog::SetIsShowLog(true);
    CLog::Warning("w");
    CLog::ErrorStackTrace("trace");
    entries = log.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[3].type, LogType::Warning);
    EXPECT_EQ(entries[4].type, LogType::Error);
    EXPECT_EQ(entries[4].text, "trace");
}

TEST(CLog, ObjectsToStringPutsTheTitleFirst)
{
    EXPECT_EQ(CLog::ObjectsToString({1, "b"}, "T:"), "T:1, b");
    EXPECT_EQ(CLog::ObjectsToString({}, "T"), "T");
    EXPECT_EQ(CLog::ObjectsToString({}), "");
}

TEST(AppSetupEvent, PassesEveryValueOnAndIgnoresAMissingListener)
{
    using Step = Zarn::AppSetupEvent::ESetupStep;
    Zarn::AppSetupEvent::SetpCallback = nullptr;
    // With no callback this step is dropped, not kept for the listener set next, so seen holds a
    // single 2.
    Zarn::AppSetupEvent::Step(Step::UpdateStart);
    std::vector<int> seen;
    Zarn::AppSetupEvent::SetpCallback = [&](Step s) { seen.push_back(static_cast<int>(s)); };
    Zarn::AppSetupEvent::Step(Step::UpdateStart);
    Zarn::AppSetupEvent::Step(static_cast<Step>(17));
    EXPECT_EQ(seen, (std::vector<int>{2, 17}));
    Zarn::AppSetupEvent::SetpCallback = [](Step) { throw std::runtime_error("listener"); };
    EXPECT_THROW(Zarn::AppSetupEvent::Step(Step::EnterGame), std::runtime_error);
    Zarn::AppSetupEvent::SetpCallback = nullptr;
}
