// The player's terminal: the plain lines (one per change, with frame and time), the live view
// as a terminal shows it once the run has ended, the choice of view and colour, character
// widths and wrapping, one write per redraw, and the words of each road's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Player/Session.h"
#include "Player/TerminalView.h"

namespace {

using Player::Session;
using Player::StartupScreen;
using Player::TerminalView;
using Mode = TerminalView::Mode;

// Rewinds first because the text was written through the same stream: the reposition flushes
// pending output, and C requires one between writing and reading. The file stays open, so the
// caller still closes it.
std::string TextOf(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    // The result stays an int until it is compared, so a byte 0xFF is not taken for EOF where char
    // is signed.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

// Only text closed by a line feed counts as a line: "a\nb" gives just "a". A last line that lacks
// its line feed is therefore missing from the result and fails the comparison.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// What a terminal holds, scrollback and screen, after the output: it knows the carriage
// return, the line feed, cursor up, erase to the end of the screen, and ignores colours and
// erase to the end of the line. A line wider than the terminal would wrap on a real one, so it
// fails the test instead.
std::vector<std::string> Terminal(const std::string& out, int width)
{
    // There is one row from the start, and row stays below rows.size() throughout, so rows[row]
    // can be used without a check.
    std::vector<std::string> rows(1);
    size_t row = 0;
    for (size_t i = 0; i < out.size();) {
        if (out[i] == '\x1b') {
            // The search for the closing letter starts after the escape byte and passes over the
            // bracket. For "\x1b[3A" the letter is at i + 3, so args is the one character "3".
            size_t end = out.find_first_of("ABCDEFGHJKSTfmnsu", i + 1);
            std::string args = out.substr(i + 2, end - i - 2);
            // Cursor up is held at the top row: with row at 2, moving up 5 gives 0 rather than
            // wrapping the unsigned value. Erase drops the rows below and the whole current row,
            // since no column is tracked.
            if (out[end] == 'A')
                row -= std::min(row, static_cast<size_t>(std::atoi(args.c_str())));
            else if (out[end] == 'J')
                rows.resize(row + 1), rows[row].clear();
            // Colours and erase to the end of the line arrive here with the rows untouched, so
            // only their bytes are skipped.
            i = end + 1;
        } else if (out[i] == '\n') {
            // A row may fill at most width - 1 columns, counted as displayed and not in bytes. The
            // check runs when a line feed ends the row, so a last row without one is not measured.
            EXPECT_LE(TerminalView::Columns(rows[row]), width - 1) << rows[row];
            // A new row is added only at the bottom. After a cursor up, the line feed steps onto a
            // row that already exists, and its old text stays unless the output erases it.
            if (++row == rows.size())
                rows.emplace_back();
            ++i;
        } else if (out[i] == '\r') {
            // With no column tracked, a carriage return empties the row; otherwise the text that
            // follows would be joined to the old text instead of replacing it.
            rows[row].clear();
            ++i;
        } else {
            rows[row] += out[i++];
        }
    }
    // Output that ends in a line feed leaves the cursor on an empty row, which is dropped so that
    // expected rows need no blank entry at the end.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// Feeds a scripted run of screen states to a plain view and compares the whole output, so a line
// too many fails just as a missing one does.
TEST(TerminalView, PlainLinesComeOncePerChangeWithTheirFrameAndTime)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block ends the view before the file is read, so anything it still writes on
        // destruction is part of the text.
        TerminalView view(file, {Mode::Plain, true});
        StartupScreen s;
        view.Frame(s, {1, 0.02});   // nothing on the canvas yet: no line
        s.shown = true;
        s.title = "Checking";
        s.version = "1.0.0";
        view.Frame(s, {2, 0.03});
        view.Frame(s, {3, 0.05});   // unchanged: no line
        // The bar is reported by tenths: 0.04 is still the 0% already written, while 0.57 below
        // falls in the sixth tenth and is written as 50%.
        s.progress = 0.04f;
        view.Frame(s, {4, 0.07});   // still the first tenth of the bar
        s.progress = 0.57f;
        // One message covers three rules: the markup tags are dropped, CR LF counts as one break,
        // and the second line is indented instead of getting its own [log] tag.
        Engine::Log::Info("<color=#FF8000>[SYS:]line one\r\n<b>Label:</b>two</color>");
        view.Frame(s, {5, 0.08});
        s.dialog = StartupScreen::Dialog{"Error", "Failed\nHTTP 503", {"OK"}, false};
        view.Frame(s, {123, 2.054});
        s.dialog->open = true;   // the opening ends: the same dialog
        view.Frame(s, {124, 2.07});
        // Pressed and Say take no frame of their own, so their lines carry the stamp of the last
        // Frame call: 124 here and 160 for "done".
        view.Pressed("OK");
        s.dialog.reset();
        view.Frame(s, {160, 2.7});
        view.Say("done");
    }
    EXPECT_EQ(LinesOf(TextOf(file)), (std::vector<std::string>{
                                         "[frame 2 0.03s] [screen] up",
                                         "[frame 2 0.03s] [screen] title \"Checking\"",
                                         "[frame 2 0.03s] [screen] bar 0%",
                                         "[frame 2 0.03s] [screen] version \"1.0.0\"",
                                         "[frame 5 0.08s] [log] [SYS:]line one",
                                         "[frame 5 0.08s]       Label:two",
                                         "[frame 5 0.08s] [screen] bar 50%",
                                         "[frame 123 2.05s] [dialog] \"Error\" \"Failed / HTTP 503\" [OK]",
                                         "[frame 124 2.07s] [dialog] pressed [OK]",
                                         "[frame 160 2.70s] [dialog] closed",
                                         "[frame 160 2.70s] [player] done",
                                     }));
    std::fclose(file);
}

TEST(TerminalView, TheLiveViewLeavesEachDialogAndAnswerInTheScrollbackAndWrapsLongTexts)
{
    // With 40 columns a row may hold 39, because the terminal helper insists on a free last
    // column.
    constexpr int Width = 40;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        TerminalView view(file, {Mode::Live, true}, Width);
        StartupScreen s;
        s.shown = true;
        s.title = "Checking";
        s.version = "1.0.0";
        view.Frame(s, {1, 0});
        s.dialog = StartupScreen::Dialog{"资源下载", "有资源需要下载,大小3.50M,\n现在是否开始下载？", {"OK", "Cancel"}, true};
        view.Frame(s, {2, 0});
        // This line arrives while the dialog is still on the panel. It has to land in the
        // scrollback below the dialog's entry, with the panel redrawn beneath it.
        Engine::Log::Info("a line of the log while the dialog is up");
        view.Frame(s, {3, 0});
        view.Pressed("Cancel");
        s.dialog.reset();
        s.title = "Quitting";
        view.Frame(s, {4, 0});
        view.Say("the download was declined and the game quit");
    }
    // Continuation rows are indented by the width of their tag, 9 columns for "[dialog] " and 6
    // for "[log] ". The log row breaks before "dialog" because 33 columns plus 7 more make 40, one
    // over the limit. The panel appears once, in its last state, which shows that earlier drawings
    // were erased.
    EXPECT_EQ(Terminal(TextOf(file), Width), (std::vector<std::string>{
                                                  "[dialog] \"资源下载\"",
                                                  "         \"有资源需要下载,大小3.50M, /",
                                                  "         现在是否开始下载？\" [OK]",
                                                  "         [Cancel]",
                                                  "[log] a line of the log while the",
                                                  "      dialog is up",
                                                  "[dialog] pressed [Cancel]",
                                                  "[player] the download was declined and",
                                                  "         the game quit",
                                                  "── start-up screen ────────────────────",
                                                  "  Quitting",
                                                  "  ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                                                  "  version 1.0.0",
                                              }));
    std::fclose(file);
}

TEST(TerminalView, TheLivePanelWrapsTheDialogInsteadOfCuttingIt)
{
    constexpr int Width = 30;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // Here the view ends with the dialog still up, so the box remains in the final rows.
        TerminalView view(file, {Mode::Live, false}, Width);
        StartupScreen s;
        s.shown = true;
        s.dialog = StartupScreen::Dialog{"Error", "the version request failed\nHTTP 503", {"OK"}, true};
        view.Frame(s, {1, 0});
    }
    auto rows = Terminal(TextOf(file), Width);
    // The box forms the last five rows; what stands above it is not this test's concern. The
    // iterator arithmetic needs at least five rows to exist.
    std::vector<std::string> box(rows.end() - 5, rows.end());
    // At 29 usable columns, "  │ the version request" takes 23 and " failed" would make 30, so the
    // word moves down. The line feed in the content starts its own row, here without the slash
    // used in the scrollback.
    EXPECT_EQ(box, (std::vector<std::string>{
                       "  ┌ Error",
                       "  │ the version request",
                       "  │ failed",
                       "  │ HTTP 503",
                       "  └ [OK]",
                   }));
}

TEST(TerminalView, TheViewAndItsColourFollowTheTerminalTermAndNoColor)
{
    // The two answers are independent. Live needs a terminal and a TERM that is set, not empty and
    // not "dumb"; colour is lost only to a non-empty NO_COLOR, so a plain view may still be
    // coloured.
    struct Case {
        bool isTerminal;
        const char* term;
        const char* noColor;
        Mode mode;
        bool colour;
    } cases[] = {
        {true, "xterm-256color", nullptr, Mode::Live, true},
        {false, "xterm-256color", nullptr, Mode::Plain, true},
        {true, "dumb", nullptr, Mode::Plain, true},
        {true, nullptr, nullptr, Mode::Plain, true},
        {true, "", nullptr, Mode::Plain, true},
        {true, "xterm", "", Mode::Live, true},   // set but empty: colour stays
        {true, "xterm", "1", Mode::Live, false},
        {false, "dumb", "yes", Mode::Plain, false},
    };
    for (const auto& c : cases) {
        auto style = TerminalView::StyleFor(c.isTerminal, c.term, c.noColor);
        // Null stands for an unset variable and must not be streamed as a C string, hence the
        // substitute text.
        EXPECT_EQ(style.mode, c.mode) << c.isTerminal << " " << (c.term ? c.term : "(unset)");
        EXPECT_EQ(style.colour, c.colour) << (c.noColor ? c.noColor : "(unset)");
    }
}

TEST(TerminalView, CharacterWidthsComeFromTheUnicodeProperties)
{
    struct Case {
        char32_t c;
        int columns;
    } cases[] = {
        {U'a', 1}, {U'\u00E9', 1}, {U'\u0416', 1},                   // Latin, Cyrillic
        {U'\u4E2D', 2}, {U'\uAC00', 2}, {U'\u3042', 2}, {U'\uFF21', 2}, // CJK, Hangul, kana, fullwidth
        {U'\U00020000', 2}, {U'\U00030000', 2},                       // the supplementary CJK planes
        {U'\U0001F600', 2}, {U'\U0001F44D', 2}, {U'\u231A', 2},       // emoji shown as pictures
        {U'\u2764', 1},                                               // an emoji shown as text by default
        {U'\u0301', 0}, {U'\u20DD', 0}, {U'\u200B', 0}, {U'\u200D', 0}, {U'\uFE0F', 0}, // marks, zero-width
        {U'\u0007', 0}, {U'\u0085', 0},                               // controls
    };
    // The cast prints the code point as a hexadecimal number in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(TerminalView::Columns(c.c), c.columns) << std::hex << static_cast<uint32_t>(c.c);

    // The width of a text is the sum over its characters: two CJK characters, a blank and two
    // letters give 2 + 2 + 1 + 1 + 1 = 7. The literal with the malformed byte is split because a
    // following b would be read as another hex digit.
    struct Text {
        std::string text;
        int columns;
    } texts[] = {
        {"e\xCC\x81", 1},                 // e and a combining acute
        {"\x1b[2mab\x1b[0m", 2},          // escapes take nothing
        {"a\xFF" "b", 3},                 // a malformed byte shows as one replacement character
        {"中文 ok", 7},
    };
    for (const auto& t : texts)
        EXPECT_EQ(TerminalView::Columns(t.text), t.columns) << t.text;
}

TEST(TerminalView, WrappingBreaksAfterBlanksAndInsideLongWordsByDisplayWidth)
{
    // The blank at a break is dropped, so "hello world" gives the same lines at 5 and at 6.
    // "bcdefgh" is wider than 4, so it starts a line of its own and is cut after four letters.
    // Two-column characters leave the fifth column empty at width 5, and an empty text gives one
    // empty line, not none.
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"one two", 20, {"one two"}},
        {"", 10, {""}},
        {"hello world", 5, {"hello", "world"}},
        {"hello world", 6, {"hello", "world"}},
        {"a bcdefgh", 4, {"a", "bcde", "fgh"}},
        {"中文字符测试", 5, {"中文", "字符", "测试"}},
        {"\U0001F600\U0001F600\U0001F600", 4, {"\U0001F600\U0001F600", "\U0001F600"}},
        {"ab\xCC\x81" "c", 2, {"ab\xCC\x81", "c"}},   // a mark stays with its letter
    };
    for (const auto& c : cases) {
        auto lines = TerminalView::Wrap(c.text, c.width);
        EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
        // Checks the limit apart from the table, so an expected line that is itself too wide fails
        // as well.
        for (const auto& line : lines)
            EXPECT_LE(TerminalView::Columns(line), c.width) << line;
    }
}

// A stream that counts the writes that reach it.
struct Counted {
    // Counts calls of the write callback, whatever number of bytes each one brings.
    int writes = 0;
    std::string text;
};

// The address of counted becomes the stream's cookie, so counted must outlive the stream. The
// callback has no captures, as it must convert to a plain C function pointer.
std::FILE* CountingStream(Counted& counted)
{
    // Zeroing the structure leaves the read, seek and close callbacks null. Closing the stream
    // therefore does not touch the counter, which can still be read afterwards.
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        auto* c = static_cast<Counted*>(cookie);
        ++c->writes;
        c->text.append(data, size);
        // Reporting the full size tells the C library that everything was taken; a smaller number
        // would count as a short write.
        return static_cast<ssize_t>(size);
    };
    std::FILE* file = fopencookie(&counted, "w", io);
    std::setvbuf(file, nullptr, _IONBF, 0);   // every write of the view reaches the counter
    return file;
}

TEST(TerminalView, EachRedrawLeavesInOneWriteAndColourOnlyWhereAllowed)
{
    for (bool colour : {true, false}) {
        Counted counted;
        std::FILE* file = CountingStream(counted);
        // Counts the calls that are each expected to cause exactly one write.
        int calls = 0;
        {
            TerminalView view(file, {Mode::Live, colour}, 60);
            StartupScreen s;
            s.shown = true;
            s.title = "Checking";
            for (int frame = 1; frame <= 5; ++frame) {
                // A new log line in each frame gives every Frame call something to write, even
                // where the screen alone might not have changed.
                Engine::Log::Info("line " + std::to_string(frame));
                s.progress = frame / 5.0f;
                if (frame == 3)
                    s.dialog = StartupScreen::Dialog{"Title", "Content", {"OK"}, true};
                view.Frame(s, {frame, frame / 60.0});
                ++calls;
            }
            view.Pressed("OK");
            ++calls;
        }
        std::fclose(file);
        // Five frames and one press make 6 writes. The view and the stream are gone by now, so the
        // view's end must not have added a write of its own.
        EXPECT_EQ(counted.writes, calls) << "colour " << colour;
        // The reset and dim sequences must appear with colour and be absent without it, so
        // equality checks both directions.
        EXPECT_EQ(counted.text.find("\x1b[0m") != std::string::npos, colour);
        EXPECT_EQ(counted.text.find("\x1b[2m") != std::string::npos, colour);
        EXPECT_NE(counted.text.find("\x1b[J"), std::string::npos) << "the panel is still redrawn in place";
    }
}

TEST(TerminalView, LiveViewLeavesTheLogToTheOneBeforeWhenItGoes)
{
    // The outer capture is set up before the view and outlives it, so the view takes the log over
    // from it and has to hand it back on destruction.
    Engine::LogCapture outer;
    std::FILE* file = std::tmpfile();
    {
        TerminalView view(file, {Mode::Live, true});
        Engine::Log::Info("taken by the view");
        view.Frame({}, {});
    }
    Engine::Log::Info("back to the capture");
    EXPECT_FALSE(outer.Contains("taken by the view"));
    EXPECT_TRUE(outer.Contains("back to the capture"));
    std::fclose(file);
}

TEST(SessionEnd, EachRoadThatQuitsSaysWhichItWas)
{
    using End = Session::End;
    // Once the game has started, only the back key decides between Played and Quit, and an earlier
    // button is ignored. Before that the last dialog button decides, and with no button the end is
    // a plain Quit.
    struct Case {
        bool started;
        bool backKey;
        std::string_view lastButton;
        End end;
    } cases[] = {
        {true, true, "", End::Played},
        {true, true, StartupScreen::ConfirmButton, End::Played},   // a retry answered on the way
        {true, false, "", End::Quit},
        {false, false, StartupScreen::CancelButton, End::Declined},
        {false, false, StartupScreen::ConfirmButton, End::QuitByDialog},
        {false, false, "", End::Quit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Session::QuitRoad(c.started, c.backKey, c.lastButton), c.end)
            << c.started << c.backKey << " " << c.lastButton;
    EXPECT_STREQ(Session::Describe(End::Played), "the game played and the back key quit it");
    EXPECT_STREQ(Session::Describe(End::Declined), "the download was declined and the game quit");
    // The two loops split the ends: five count as finished, leaving for an address among them,
    // while a session still running or stopped by a limit does not.
    for (End end : {End::Played, End::Declined, End::QuitByDialog, End::Quit, End::LeftForURL})
        EXPECT_TRUE(Session::Finished(end));
    for (End end : {End::Running, End::FrameLimit, End::TimeLimit})
        EXPECT_FALSE(Session::Finished(end));
}

} // namespace
