#include "Player/TerminalView.h"

#include <algorithm>
#include <cmath>

#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/format.h>

namespace Player {
namespace {

// Columns a code point takes on a terminal: two for the wide East Asian ranges.
int Columns(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
}

// The line cut to the width, so that it never wraps (the panel is redrawn by counting lines).
// Escape sequences take no columns.
std::string Fit(const std::string& line, int width)
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < line.size();) {
        auto byte = static_cast<unsigned char>(line[i]);
        if (byte == 0x1b) {
            size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 1);
            end = end == std::string::npos ? line.size() : end + 1;
            out.append(line, i, end - i);
            i = end;
            continue;
        }
        size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = byte < 0x80 ? byte : byte < 0xE0 ? byte & 0x1F : byte < 0xF0 ? byte & 0x0F : byte & 0x07;
        for (size_t k = 1; k < length && i + k < line.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        if (used + Columns(c) > width)
            break;
        used += Columns(c);
        out.append(line, i, length);
        i += length;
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

std::string Buttons(const std::vector<std::string>& labels)
{
    std::string out;
    for (const auto& label : labels)
        out += (out.empty() ? "[" : " [") + label + "]";
    return out;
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

TerminalView::TerminalView(std::FILE* out, Mode mode) : out_(out), mode_(mode)
{
    previous_ = Engine::Log::SetSink([this](Engine::LogType type, const std::string& text) {
        std::lock_guard hold(mutex_);
        queued_.emplace_back(type, text);
    });
}

TerminalView::~TerminalView()
{
    FlushLog();
    if (mode_ == Mode::Live && panelLines_ == 0)
        DrawPanel();
    Engine::Log::SetSink(std::move(previous_));
    std::fflush(out_);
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

void TerminalView::Line(const std::string& tag, const std::string& text)
{
    fmt::print(out_, "[{}] {}\n", tag, text);
}

void TerminalView::FlushLog()
{
    std::vector<std::pair<Engine::LogType, std::string>> lines;
    {
        std::lock_guard hold(mutex_);
        lines.swap(queued_);
    }
    if (lines.empty())
        return;
    if (mode_ == Mode::Live)
        ErasePanel();
    for (const auto& [type, text] : lines) {
        std::string plain = PlainText(text);
        // A text of several lines keeps them, each after the tag's width of blanks.
        std::string tag = Tag(type);
        size_t start = 0;
        bool first = true;
        while (start <= plain.size()) {
            size_t end = plain.find('\n', start);
            std::string part = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!part.empty() && part.back() == '\r')
                part.pop_back();
            if (!part.empty() || first)
                fmt::print(out_, "{}{}\n", first ? "[" + tag + "] " : std::string(tag.size() + 3, ' '), part);
            first = false;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
}

void TerminalView::Frame(const StartupScreen& screen)
{
    FlushLog();
    if (mode_ == Mode::Plain) {
        PlainChanges(screen);
    } else if (!(screen == shown_) || panelLines_ == 0) {
        shown_ = screen;
        ErasePanel();
        DrawPanel();
    }
    std::fflush(out_);
}

void TerminalView::PlainChanges(const StartupScreen& now)
{
    if (now.shown != shown_.shown)
        Line("screen", now.shown ? "up" : "gone");
    if (now.title != shown_.title)
        Line("screen", "title \"" + OneLine(now.title) + "\"");
    // The bar in tenths, as a bar of ten cells shows it: a move is a few lines, not one a frame.
    if (int p = Percent(now.progress) / 10 * 10; now.shown && p != shownPercent_) {
        Line("screen", fmt::format("bar {}%", p));
        shownPercent_ = p;
    }
    if (now.version != shown_.version)
        Line("screen", "version \"" + now.version + "\"");
    // A dialog is written once it has its texts; the opening animation changes nothing of them.
    auto same = [](const StartupScreen::Dialog& a, const StartupScreen::Dialog& b) {
        return a.title == b.title && a.content == b.content && a.buttons == b.buttons;
    };
    if (now.dialog && (!shown_.dialog || !same(*now.dialog, *shown_.dialog)))
        Line("dialog", "\"" + OneLine(now.dialog->title) + "\" \"" + OneLine(now.dialog->content) + "\" " +
                           Buttons(now.dialog->buttons));
    if (!now.dialog && shown_.dialog)
        Line("dialog", "closed");
    shown_ = now;
}

void TerminalView::Pressed(const std::string& label)
{
    FlushLog();
    if (mode_ == Mode::Plain) {
        Line("dialog", "pressed [" + label + "]");
    } else {
        pressed_ = label;
        ErasePanel();
        DrawPanel();
    }
    std::fflush(out_);
}

void TerminalView::Say(const std::string& text)
{
    FlushLog();
    if (mode_ == Mode::Live)
        ErasePanel();
    Line("player", text);
    if (mode_ == Mode::Live)
        DrawPanel();
    std::fflush(out_);
}

void TerminalView::ErasePanel()
{
    if (panelLines_ == 0)
        return;
    // Up to the panel's first line, then clear from there to the end of the screen.
    fmt::print(out_, "\r\x1b[{}A\x1b[J", panelLines_);
    panelLines_ = 0;
}

void TerminalView::DrawPanel()
{
    std::vector<std::string> lines;
    lines.push_back("\x1b[2m── start-up screen ─────────────────────────────────────\x1b[0m");
    if (!shown_.shown) {
        lines.push_back("  (not on the canvas)");
    } else {
        constexpr int Width = 40;
        int filled = static_cast<int>(std::lround(std::clamp(shown_.progress, 0.0f, 1.0f) * Width));
        std::string bar;
        for (int i = 0; i < Width; ++i)
            bar += i < filled ? "█" : "░";
        lines.push_back("  " + OneLine(shown_.title));
        lines.push_back(fmt::format("  {} {:3}%", bar, Percent(shown_.progress)));
        lines.push_back("  version " + shown_.version);
        if (shown_.dialog) {
            lines.push_back("  ┌ " + OneLine(shown_.dialog->title));
            lines.push_back("  │ " + OneLine(shown_.dialog->content));
            std::string buttons = "  └ " + Buttons(shown_.dialog->buttons);
            if (!pressed_.empty())
                buttons += "   pressed [" + pressed_ + "]";
            lines.push_back(buttons);
        } else {
            pressed_.clear();
        }
    }
    const int width = TerminalWidth(out_) - 1;
    for (const auto& line : lines)
        fmt::print(out_, "{}\x1b[0m\x1b[K\n", Fit(line, width));
    panelLines_ = static_cast<int>(lines.size());
}

} // namespace Player
