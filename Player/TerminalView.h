#pragma once
// The player's terminal: what the start-up screen shows (title, bar, version, each dialog with
// its buttons and which one is pressed) and the log, as they change. On a terminal that moves
// its cursor it is a live view: the log, each dialog and each answer scroll, and a panel of the
// screen below them is redrawn in place. Otherwise (a pipe, a file, TERM=dumb) it writes plain
// lines, one per change, each with its frame and time, that a script can read.
//
// While it lives it takes the log: lines written on any thread are queued and printed by the
// next Frame on the main thread, so they never cut into the panel. Everything one call prints
// leaves in one write, so a redraw never shows half a panel.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Log.h"
#include "Player/StartupScreen.h"

namespace Player {

class TerminalView {
public:
    enum class Mode { Live, Plain };
    struct Style {
        Mode mode = Mode::Plain;
        bool colour = true;
    };
    // The frame a line belongs to, for the plain lines.
    struct Moment {
        int frame = 0;
        double seconds = 0;   // of frame time
    };

    // What the output asks for: live on a terminal whose TERM can move the cursor (set and not
    // "dumb"), plain otherwise; colour unless NO_COLOR is set to a non-empty text.
    static Style StyleFor(bool isTerminal, const char* term, const char* noColor);

    // width: the columns of the terminal; 0 asks the terminal (80 when it cannot say).
    TerminalView(std::FILE* out, Style style, int width = 0);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    // The log lines since the last frame, then what changed on the screen.
    void Frame(const StartupScreen& screen, Moment at);
    // A dialog button the player pressed (its label).
    void Pressed(const std::string& label);
    // A line of the player's own, after everything queued.
    void Say(const std::string& text);

    // Rich-text tags ("<color=#FF8000>", "</color>", "<b>", "</b>") taken out, for a terminal.
    static std::string PlainText(std::string_view text);
    // Columns a code point takes on a terminal: 2 for wide and fullwidth East Asian characters
    // and emoji shown as pictures, 0 for combining marks, format and control characters, else 1.
    static int Columns(char32_t c);
    // Columns of a UTF-8 text; escape sequences take none.
    static int Columns(std::string_view text);
    // The text in lines of at most width columns, broken after blanks where a line has one and
    // between characters where a word is longer than the line.
    static std::vector<std::string> Wrap(std::string_view text, int width);

private:
    void FlushLog();
    void Line(const std::string& tag, const std::string& text);
    void ErasePanel();
    void DrawPanel();
    void Changes(const StartupScreen& now);
    std::string Sgr(const char* code) const;
    void Write();

    std::FILE* out_;
    Style style_;
    int width_;
    Moment at_;
    std::string buffer_;   // what the current call prints, written at its end
    Engine::Log::Sink previous_;
    std::mutex mutex_;
    std::vector<std::pair<Engine::LogType, std::string>> queued_;
    StartupScreen shown_;
    int shownPercent_ = -1;
    int panelLines_ = 0;
    std::string pressed_;
};

} // namespace Player
