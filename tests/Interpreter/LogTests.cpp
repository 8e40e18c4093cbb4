// The log's interpreter forms: script calls of the stack-trace operations write always, with
// the script's stack trace; compiled calls keep the switch and write the text alone.
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "InterpreterSupport.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

using namespace InterpreterTests;
using Engine::LogCapture;
using Engine::LogType;
using Zarn::CLog;

namespace {

struct SwitchGuard {
    ~SwitchGuard() { CLog::SetIsShowLog(true); }
};

constexpr const char* kGame = R"(local CLog = import("Zarn.CLog")
local Main = class("Game.Main")
function Main:Start() self:Report("started") end
function Main:Report(text) CLog.LogStackTrace(text) end
function Main:Fail() CLog.ErrorStackTrace(nil) end
)";

} // namespace

TEST(InterpreterLog, AScriptLogCallWithTheSwitchOffWritesItsTextAndTheScriptStackTrace)
{
    SwitchGuard restore;
    auto domain = RegisteredDomain();
    RunScript(*domain, kGame, "Game/Main.lua");
    CLog::SetIsShowLog(false);
    LogCapture log;
    RunScript(*domain, "local main = import('Game.Main')()\nmain:Start()\nmain:Fail()", "boot");
    EXPECT_EQ(log.Texts(LogType::Info), (std::vector<std::string>{"started\n"
                                                                  "Game/Main.lua:4: in method 'Report'\n"
                                                                  "Game/Main.lua:3: in method 'Start'\n"
                                                                  "boot:2: in main chunk"}));
    EXPECT_EQ(log.Texts(LogType::Error), (std::vector<std::string>{"\n"
                                                                   "Game/Main.lua:5: in method 'Fail'\n"
                                                                   "boot:3: in main chunk"}));
    // Compiled calls still go by the switch, without a trace.
    CLog::LogStackTrace("compiled");
    CLog::ErrorStackTrace("compiled");
    EXPECT_EQ(log.Entries().size(), 2u);
    CLog::SetIsShowLog(true);
    CLog::LogStackTrace("compiled");
    EXPECT_EQ(log.Texts(LogType::Info).back(), "compiled");
}

TEST(InterpreterLog, WithoutTheRedirectionAScriptCallIsThePlainGatedOne)
{
    SwitchGuard restore;
    auto domain = std::make_shared<Domain>();
    RunScript(*domain, kGame, "Game/Main.lua");
    LogCapture log;
    CLog::SetIsShowLog(false);
    RunScript(*domain, "import('Game.Main')():Start()");
    EXPECT_EQ(log.Entries().size(), 0u);
    CLog::SetIsShowLog(true);
    RunScript(*domain, "import('Game.Main')():Start()");
    EXPECT_EQ(log.Texts(LogType::Info), (std::vector<std::string>{"started"}));
    // A value that is no text is refused with the domain's cast error.
    CLog::RegisterInterpreterRedirection(*domain);
    auto status = domain->Run("import('Zarn.CLog').LogStackTrace({})");
    EXPECT_NE(status.error().find("Expected String, got table"), std::string::npos) << status.error();
}
