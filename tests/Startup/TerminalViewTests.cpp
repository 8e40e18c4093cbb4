// The player's plain terminal lines: one per change of what the start-up screen shows, the
// pressed button, and the log with its rich-text tags taken out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Player/TerminalView.h"

namespace {

using Player::StartupScreen;
using Player::TerminalView;

std::vector<std::string> LinesOf(std::FILE* file)
{
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(TerminalView, PlainLinesComeOncePerChange)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        TerminalView view(file, TerminalView::Mode::Plain);
        StartupScreen s;
        view.Frame(s);   // nothing on the canvas yet: no line
        s.shown = true;
        s.title = "Checking";
        s.version = "1.0.0";
        view.Frame(s);
        view.Frame(s);   // unchanged: no line
        s.progress = 0.04f;
        view.Frame(s);   // still the first tenth of the bar
        s.progress = 0.57f;
        Engine::Log::Info("<color=#FF8000>[SYS:]line one\r\n<b>Label:</b>two</color>");
        view.Frame(s);
        s.dialog = StartupScreen::Dialog{"Error", "Failed\nHTTP 503", {"OK"}, false};
        view.Frame(s);
        s.dialog->open = true;   // the opening ends: the same dialog
        view.Frame(s);
        view.Pressed("OK");
        s.dialog.reset();
        view.Frame(s);
        view.Say("done");
    }
    EXPECT_EQ(LinesOf(file), (std::vector<std::string>{
                                 "[screen] up",
                                 "[screen] title \"Checking\"",
                                 "[screen] bar 0%",
                                 "[screen] version \"1.0.0\"",
                                 "[log] [SYS:]line one",
                                 "      Label:two",
                                 "[screen] bar 50%",
                                 "[dialog] \"Error\" \"Failed / HTTP 503\" [OK]",
                                 "[dialog] pressed [OK]",
                                 "[dialog] closed",
                                 "[player] done",
                             }));
    std::fclose(file);
}

TEST(TerminalView, LiveViewLeavesTheLogToTheOneBeforeWhenItGoes)
{
    Engine::LogCapture outer;
    std::FILE* file = std::tmpfile();
    {
        TerminalView view(file, TerminalView::Mode::Live);
        Engine::Log::Info("taken by the view");
        view.Frame({});
    }
    Engine::Log::Info("back to the capture");
    EXPECT_FALSE(outer.Contains("taken by the view"));
    EXPECT_TRUE(outer.Contains("back to the capture"));
    std::fclose(file);
}

} // namespace
