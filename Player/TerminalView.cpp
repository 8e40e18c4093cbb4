#include "Player/TerminalView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/ioctl.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

namespace Player {
namespace {

// The code point at `at` and the bytes it takes; a malformed sequence reads as one U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at)
{
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(at);
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    at = static_cast<size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// The end of the escape sequence that starts at `at`.
size_t EscapeEnd(std::string_view text, size_t at)
{
    size_t end = text.find_first_of("ABCDEFGHJKSTfmnsu", at + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
}

// The line cut to the width, so that it never wraps (the panel is redrawn by counting lines).
// Escape sequences take no columns.
std::string Fit(std::string_view line, int width)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b') {
            size_t end = EscapeEnd(line, i);
            out.append(line, i, end - i);
            i = end;
            continue;
        }
        size_t start = i;
        int columns = TerminalView::Columns(NextCodePoint(line, i));
        if (used + columns > width)
            break;
        used += columns;
        out.append(line, start, i - start);
    }
    return out;
}

int TerminalWidth(std::FILE* out)
{
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

int Percent(float progress) { return static_cast<int>(std::lround(std::clamp(progress, 0.0f, 1.0f) * 100)); }

// One line of a text: line breaks shown as " / ".
std::string OneLine(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += " / ";
        else
            out += c;
    }
    return out;
}

// The lines of a text, without their line breaks.
std::vector<std::string> LinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

std::string Buttons(const std::vector<std::string>& labels)
{
    std::string out;
    for (const auto& label : labels)
        out += (out.empty() ? "[" : " [") + label + "]";
    return out;
}

std::string DialogLine(const StartupScreen::Dialog& d)
{
    return "\"" + OneLine(d.title) + "\" \"" + OneLine(d.content) + "\" " + Buttons(d.buttons);
}

const char* Tag(Engine::LogType type)
{
    switch (type) {
    case Engine::LogType::Info: return "log";
    case Engine::LogType::Warning: return "warning";
    case Engine::LogType::Error: return "error";
    case Engine::LogType::Exception: return "exception";
    }
    return "log";
}

} // namespace

TerminalView::Style TerminalView::StyleFor(bool isTerminal, const char* term, const char* noColor)
{
    Style style;
    const bool movesCursor = term && term[0] && std::strcmp(term, "dumb") != 0;
    style.mode = isTerminal && movesCursor ? Mode::Live : Mode::Plain;
    style.colour = !(noColor && noColor[0]);
    return style;
}

TerminalView::TerminalView(std::FILE* out, Style style, int width)
    : out_(out), style_(style), width_(width > 0 ? width : TerminalWidth(out))
{
    previous_ = Engine::Log::SetSink([this](Engine::LogType type, const std::string& text) {
        std::lock_guard hold(mutex_);
        queued_.emplace_back(type, text);
    });
}

TerminalView::~TerminalView()
{
    FlushLog();
    Write();
    Engine::Log::SetSink(std::move(previous_));
}

std::string TerminalView::PlainText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t end = text.find('>', i);
            std::string_view tag = end == std::string_view::npos ? std::string_view() : text.substr(i + 1, end - i - 1);
            if (tag == "b" || tag == "/b" || tag == "/color" || tag.starts_with("color=")) {
                i = end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

int TerminalView::Columns(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0;
    const auto u = static_cast<UChar32>(c);
    switch (u_charType(u)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR: return 0;
    default: break;
    }
    if (u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION))
        return 2;
    const auto width = u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

int TerminalView::Columns(std::string_view text)
{
    int used = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\x1b')
            i = EscapeEnd(text, i);
        else
            used += Columns(NextCodePoint(text, i));
    }
    return used;
}

std::vector<std::string> TerminalView::Wrap(std::string_view text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    int used = 0;
    size_t blank = std::string::npos;   // the last blank of the line, where it may break
    int usedBeforeBlank = 0;
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        char32_t c = NextCodePoint(text, i);
        int columns = Columns(c);
        if (c == U' ' && used + 1 > width) {
            // A blank at the edge breaks the line and goes with it.
            lines.push_back(std::move(line));
            line.clear();
            used = 0;
            blank = std::string::npos;
            continue;
        }
        if (columns > 0 && used > 0 && used + columns > width) {
            if (blank != std::string::npos) {
                std::string rest = line.substr(blank + 1);
                line.resize(blank);
                lines.push_back(std::move(line));
                line = std::move(rest);
                used -= usedBeforeBlank + 1;
            } else {
                lines.push_back(std::move(line));
                line.clear();
                used = 0;
            }
            blank = std::string::npos;
        }
        if (c == U' ') {
            blank = line.size();
            usedBeforeBlank = used;
        }
        line.append(text, start, i - start);
        used += columns;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::string TerminalView::Sgr(const char* code) const { return style_.colour ? fmt::format("\x1b[{}m", code) : ""; }

void TerminalView::Line(const std::string& tag, const std::string& text)
{
    const std::string prefix = tag.empty() ? std::string() : "[" + tag + "] ";
    if (style_.mode == Mode::Plain) {
        buffer_ += fmt::format("[frame {} {:.2f}s] {}{}\n", at_.frame, at_.seconds, prefix, text);
        return;
    }
    // Above the panel: the panel goes, the line scrolls, and the next write draws the panel again.
    ErasePanel();
    const int indent = Columns(prefix);
    bool first = true;
    for (const auto& part : Wrap(text, std::max(width_ - 1 - indent, 8))) {
        buffer_ += (first ? prefix : std::string(static_cast<size_t>(indent), ' ')) + part + "\n";
        first = false;
    }
}

void TerminalView::FlushLog()
{
    std::vector<std::pair<Engine::LogType, std::string>> lines;
    {
        std::lock_guard hold(mutex_);
        lines.swap(queued_);
    }
    for (const auto& [type, text] : lines) {
        // A text of several lines keeps them, each after the tag's width of blanks.
        const std::string tag = Tag(type);
        bool first = true;
        for (const auto& part : LinesOf(PlainText(text))) {
            if (first)
                Line(tag, part);
            else if (!part.empty())
                Line("", std::string(tag.size() + 3, ' ') + part);
            first = false;
        }
    }
}

void TerminalView::Frame(const StartupScreen& screen, Moment at)
{
    at_ = at;
    FlushLog();
    const bool changed = !(screen == shown_);
    Changes(screen);
    if (style_.mode == Mode::Live && changed)
        ErasePanel();
    Write();
}

void TerminalView::Changes(const StartupScreen& now)
{
    // A dialog is written once it has its texts; the opening animation changes nothing of them.
    auto same = [](const StartupScreen::Dialog& a, const StartupScreen::Dialog& b) {
        return a.title == b.title && a.content == b.content && a.buttons == b.buttons;
    };
    const bool newDialog = now.dialog && (!shown_.dialog || !same(*now.dialog, *shown_.dialog));
    if (style_.mode == Mode::Live) {
        // The panel shows the rest in place; a dialog stays in the scrollback when it goes.
        if (newDialog)
            Line("dialog", DialogLine(*now.dialog));
        shown_ = now;
        return;
    }
    if (now.shown != shown_.shown)
        Line("screen", now.shown ? "up" : "gone");
    // A screen that goes takes its texts with it: nothing more to say of them.
    if (now.shown && now.title != shown_.title)
        Line("screen", "title \"" + OneLine(now.title) + "\"");
    // The bar in tenths, as a bar of ten cells shows it: a move is a few lines, not one a frame.
    if (int p = Percent(now.progress) / 10 * 10; now.shown && p != shownPercent_) {
        Line("screen", fmt::format("bar {}%", p));
        shownPercent_ = p;
    }
    if (now.shown && now.version != shown_.version)
        Line("screen", "version \"" + now.version + "\"");
    if (newDialog)
        Line("dialog", DialogLine(*now.dialog));
    if (!now.dialog && shown_.dialog)
        Line("dialog", "closed");
    shown_ = now;
}

void TerminalView::Pressed(const std::string& label)
{
    FlushLog();
    Line("dialog", "pressed [" + label + "]");
    pressed_ = label;
    Write();
}

void TerminalView::Say(const std::string& text)
{
    FlushLog();
    Line("player", text);
    Write();
}

void TerminalView::ErasePanel()
{
    if (panelLines_ == 0)
        return;
    // Up to the panel's first line, then clear from there to the end of the screen.
    buffer_ += fmt::format("\r\x1b[{}A\x1b[J", panelLines_);
    panelLines_ = 0;
}

void TerminalView::DrawPanel()
{
    const int width = width_ - 1;
    std::vector<std::string> lines;
    lines.push_back(Sgr("2") + "── start-up screen ─────────────────────────────────────" + Sgr("0"));
    if (!shown_.shown) {
        lines.push_back("  (not on the canvas)");
    } else {
        constexpr int Cells = 40;
        int filled = static_cast<int>(std::lround(std::clamp(shown_.progress, 0.0f, 1.0f) * Cells));
        std::string bar;
        for (int i = 0; i < Cells; ++i)
            bar += i < filled ? "█" : "░";
        lines.push_back("  " + OneLine(shown_.title));
        lines.push_back(fmt::format("  {} {:3}%", bar, Percent(shown_.progress)));
        lines.push_back("  version " + shown_.version);
        if (shown_.dialog) {
            // The dialog's texts are wrapped, not cut: the whole question is on the screen.
            auto boxed = [&](const char* mark, std::string_view text) {
                for (const auto& paragraph : LinesOf(text))
                    for (const auto& part : Wrap(paragraph, std::max(width - 4, 8)))
                        lines.push_back(std::string("  ") + mark + " " + part);
            };
            boxed("┌", shown_.dialog->title);
            boxed("│", shown_.dialog->content);
            std::string buttons = "  └ " + Buttons(shown_.dialog->buttons);
            if (!pressed_.empty())
                buttons += "   pressed [" + pressed_ + "]";
            lines.push_back(buttons);
        } else {
            pressed_.clear();
        }
    }
    for (const auto& line : lines)
        buffer_ += Fit(line, width) + Sgr("0") + "\x1b[K\n";
    panelLines_ = static_cast<int>(lines.size());
}

void TerminalView::Write()
{
    if (style_.mode == Mode::Live && panelLines_ == 0)
        DrawPanel();
    if (!buffer_.empty())
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    std::fflush(out_);
    buffer_.clear();
}

} // namespace Player
