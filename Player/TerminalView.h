#pragma once
// The player's terminal: what the start-up screen shows (title, bar, version, each dialog with
// its buttons and which one is pressed) and the log, as they change. On a terminal it is a live
// view: the log scrolls and a panel of the screen below it is redrawn in place. Otherwise
// (a pipe, a file) it writes plain lines, one per change, that a script can read.
//
// While it lives it takes the log: lines written on any thread are queued and printed by the
// next Frame on the main thread, so they never cut into the panel.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Player/StartupScreen.h"

namespace Player {

class TerminalView {
public:
    enum class Mode { Live, Plain };

    TerminalView(std::FILE* out, Mode mode);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // The log lines since the last frame, then what changed on the screen.
    void Frame(const StartupScreen& screen);
    // A dialog button the player pressed (its label).
    void Pressed(const std::string& label);
    // A line of the player's own, after everything queued.
    void Say(const std::string& text);

    // Rich-text tags ("<color=#FF8000>", "</color>", "<b>", "</b>") taken out, for a terminal.
    static std::string PlainText(std::string_view text);

private:
    void FlushLog();
    void Line(const std::string& tag, const std::string& text);
    void ErasePanel();
    void DrawPanel();
    void PlainChanges(const StartupScreen& now);

    std::FILE* out_;
    Mode mode_;
    Engine::Log::Sink previous_;
    std::mutex mutex_;
    std::vector<std::pair<Engine::LogType, std::string>> queued_;
    StartupScreen shown_;
    int shownPercent_ = -1;
    int panelLines_ = 0;
    std::string pressed_;
};

} // namespace Player
