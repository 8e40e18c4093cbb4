/*
 * Turns logical-order text into wrapped display lines and writes them to the label in two passes.
 * SetText strips brackets, shapes the text and sets it once so that the canvas update can size the
 * rectangle, then splits what the label shows into Holder and sets the label again with FixText's
 * result. FixText measures the Holder lines and hands the wide ones to StripLength, passing their
 * tags through colorStack, which is popped from the right. Holder, TextHolder and colorStack are
 * working storage shared by these methods, so one layout must finish before the next starts on the
 * same component.
 */
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"

#include <stdexcept>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Text/ArabicShaper.h"
#include "Engine/Text/Utf8.h"
#include "Engine/UI/Canvas.h"

using Engine::UI::TextAnchor;

namespace {

constexpr char16_t At = u'\uFF20'; // stands for a colour tag while a line is shaped
constexpr char16_t Bar = u'|';     // stands for a tag while a line is wrapped
constexpr std::u16string_view CloseColor = u"</color>";

std::u16string Shape(std::u16string_view text) { return Engine::Text::ArabicShaper().Fix(text); }

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

// Matches do not overlap, as the search resumes behind each one. An empty part would keep it at
// the same position forever.
size_t Count(std::u16string_view text, std::u16string_view part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Every piece between the separators, empty ones included.
template <class IsSeparator>
std::vector<std::u16string_view> Split(std::u16string_view text, IsSeparator isSeparator)
{
    // n separators give n + 1 views, so an empty text gives one empty view. The views point into
    // text and are valid only while its storage lives.
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (isSeparator(text[i])) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    return Split(text, [separator](char16_t c) { return c == separator; });
}

bool IsWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string Trim(std::u16string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

bool IsBracket(char16_t c)
{
    return c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'\uFF08' || c == u'\uFF09';
}

// The spans of "<[^>]+>" in the text, in order of position.
std::vector<std::u16string_view> Tags(std::u16string_view line)
{
    std::vector<std::u16string_view> tags;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == u'<') {
            size_t close = line.find(u'>', i + 1);
            if (close == std::u16string_view::npos)
                break;
            if (close > i + 1) {
                tags.push_back(line.substr(i, close - i + 1));
                i = close + 1;
                continue;
            }
        }
        ++i;
    }
    return tags;
}

void ReplaceAll(std::u16string& text, std::u16string_view what, std::u16string_view with)
{
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    // The search runs over the untouched source and resumes behind each match, so inserted text is
    // not searched again. An empty what would never advance.
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, start)) {
        out.append(text, start, at - start);
        out.append(with);
        start = at + what.size();
    }
    out.append(text, start);
    text = std::move(out);
}

// Raised inside the wrap when a tag is to be put back and none is left.
struct StackRanDry {};

} // namespace

void ArabicText::Awake()
{
    myText = GetComponent<Engine::UI::Text>();
    if (myText)
        defaultAlignment = myText->alignment();
}

// Looks the label up again when Awake has not found one, which lets SetText and Refresh be called
// before Awake has run.
Engine::UI::Text& ArabicText::Label()
{
    if (!myText)
        myText = GetComponent<Engine::UI::Text>();
    if (!myText)
        throw std::logic_error("ArabicText on '" + gameObject().name() + "': the object has no text label");
    return *myText;
}

void ArabicText::SetText(std::string text, bool isSpecialCharacter, bool isForceRight)
{
    Engine::UI::Text& label = Label();
    originalText = text;
    IsSpecialCharacter = isSpecialCharacter;
    IsForceRight = isForceRight;

    // Brackets go while the text is UTF-16, where each of them is a single unit, and before
    // shaping, so the shaper never sees them.
    std::u16string logical = Engine::Text::ToUtf16(text);
    std::erase_if(logical, IsBracket);
    std::u16string shaped = isSpecialCharacter ? ArabicWithRow(logical) : Shape(logical);
    fixText = Engine::Text::ToUtf8(shaped);
    label.setText(fixText);
    Refresh(true);
    // The label's rectangle must have its current size before the lines are measured.
    Engine::UI::Canvas::ForceUpdateCanvases();
    Holder.clear();
    // What the label shows now (a vertices-dirty callback may have changed it in place).
    std::u16string shown = label.text() == fixText ? std::move(shaped) : Engine::Text::ToUtf16(label.text());
    for (auto line : Split(shown, u'\n'))
        Holder.emplace_back(line);
    // The wrapped lines replace the text on the label only; fixText keeps the shaped text without
    // the added line breaks.
    label.setText(Engine::Text::ToUtf8(FixText()));
    TextHolder.clear();
}

// With isAR false the alignment recorded by Awake comes back, whatever IsForceRight says.
// Otherwise a forced label moves from left or centre to right within its vertical band, and
// anchors already on the right stay as they are.
void ArabicText::Refresh(bool isAR)
{
    Engine::UI::Text& label = Label();
    if (!isAR) {
        label.setAlignment(defaultAlignment);
        return;
    }
    if (!IsForceRight)
        return;
    switch (label.alignment()) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
        label.setAlignment(TextAnchor::UpperRight);
        break;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
        label.setAlignment(TextAnchor::MiddleRight);
        break;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
        label.setAlignment(TextAnchor::LowerRight);
        break;
    default:
        break;
    }
}

// Lines are shaped one at a time, so reordering stays inside a line and the lines keep their
// order.
std::u16string ArabicText::ArabicWithRow(std::u16string_view Str) const
{
    std::u16string out;
    auto lines = Split(Str, u'\n');
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out.push_back(u'\n');
        out += Contains(lines[i], u"color") ? ArabicWithColor(lines[i]) : Shape(lines[i]);
    }
    return out;
}

// Example with three Arabic runs, the second one coloured: "one At two At three" is shaped to
// "three At two At one", and the result is three, the opening tag, two, the closing tag, one.
std::u16string ArabicText::ArabicWithColor(std::u16string_view Str) const
{
    // Tags go out of the text before shaping and come back around the shaped segments.
    std::u16string s;
    std::vector<std::u16string_view> tags;
    for (auto piece : Split(Str, [](char16_t c) { return c == u'<' || c == u'>'; })) {
        if (Contains(piece, u"color")) {
            s.push_back(At);
            if (Contains(piece, u"#"))
                tags.push_back(piece);
        } else {
            s += piece;
        }
    }
    std::u16string shaped = Shape(s);
    auto segments = Split(shaped, At);
    std::u16string out;
    for (size_t i = 0; i < segments.size(); ++i) {
        out += segments[i];
        // Shaping has put the last span first, so opening tags are taken from the back. Even
        // segments lie outside a span and are followed by an opening tag, odd ones by a closing
        // tag. Once the tags are used up, the last span still needs its closing tag, and the final
        // segment gets nothing after it.
        if (!tags.empty()) {
            if (i % 2 == 1) {
                out += CloseColor;
            } else {
                out += u'<';
                out += tags.back();
                out += u'>';
                tags.pop_back();
            }
        } else if (i + 1 < segments.size()) {
            out += CloseColor;
        }
    }
    return out;
}

std::u16string ArabicText::FixText()
{
    const int box = static_cast<int>(Label().rectTransform().rect().width);
    TextHolder.clear();
    for (size_t i = 0; i < Holder.size(); ++i) {
        std::u16string line = Holder[i];
        // A line exactly as wide as the box is left alone. Tag characters count in this first
        // measure but not in StripLength, so a tagged line that fits without them comes back as
        // one line.
        if (box < CalculateLengthOfText(line)) {
            std::u16string marked = line;
            for (auto tag : Tags(line)) {
                // One entry goes on the stack per occurrence, even for a repeated tag whose copies
                // were all replaced the first time. The order from left to right is what lets the
                // last placeholder match the top.
                colorStack.emplace_back(tag);
                ReplaceAll(marked, tag, std::u16string_view(&Bar, 1));
            }
            if (auto wrapped = StripLength(marked))
                line = std::move(*wrapped);
            // A wrap that gave up can leave entries behind, and these must not reach the next
            // line.
            colorStack.clear();
        }
        TextHolder += line;
        if (i + 1 < Holder.size())
            TextHolder.push_back(u'\n');
    }
    return TextHolder;
}

// Walks the words from the right, putting each before cur until the width passes box, then emits
// cur without that word and starts the next output line with it. With box 50, letters and spaces
// 10 wide and input "cc bb aa", cur is " aa" at 30, then " bb aa" at 60 is too wide, so "aa" is
// emitted and cur restarts as " bb" at 30. "cc bb" at exactly 50 still fits and ends the result.
std::optional<std::u16string> ArabicText::StripLength(std::u16string_view input)
{
    const int box = static_cast<int>(Label().rectTransform().rect().width);
    // Widths leave the placeholders out. They add up, so the growing output line's width is
    // kept as it grows instead of being measured again after every word.
    auto width = [this](std::u16string_view x) { return CalculateLengthOfText(x, Bar); };
    const int space = width(u" ");
    // Puts the tags back, the last placeholder first, from the top of the stack.
    auto restore = [this](std::u16string& text) {
        for (size_t at = text.rfind(Bar); at != std::u16string::npos; at = text.rfind(Bar)) {
            if (colorStack.empty())
                throw StackRanDry{};
            text.replace(at, 1, colorStack.back());
            colorStack.pop_back();
        }
    };
    auto top = [this]() -> const std::u16string& {
        if (colorStack.empty())
            throw StackRanDry{};
        return colorStack.back();
    };
    auto close = [](std::u16string text) { return text += CloseColor; };
    // A span carried over from the line to the right ends in this output line when its opening
    // tag is here; otherwise the whole line is inside it.
    std::u16string carried;
    auto closeCarried = [&](std::u16string& line, bool trim) {
        if (carried.empty())
            return;
        if (Contains(line, carried)) {
            line += CloseColor;
            carried.clear();
        } else {
            line = close(carried + (trim ? Trim(line) : line));
        }
    };

    try {
        auto words = Split(input, u' ');
        std::u16string result, cur;
        int curWidth = 0;
        for (size_t k = words.size(); k-- > 0;) {
            std::u16string word(words[k]);
            const int wordWidth = width(word);
            if (wordWidth > box)
                return std::nullopt; // a word wider than the label: the line stays as it was
            cur = (k > 0 ? u" " : u"") + word + cur;
            curWidth += wordWidth + (k > 0 ? space : 0);
            if (curWidth > box) {
                // Takes off the word just added together with one space: the one before it, or for
                // the leftmost word the one behind it. The word keeps its placeholders until its
                // own output line is finished, so the stack is popped strictly from right to left.
                if (cur.size() >= 1 + word.size())
                    cur.erase(0, 1 + word.size());
                restore(cur);
                closeCarried(cur, false);
                // More closing than opening tags means the break has cut a span whose opening tag
                // lies further left, on top of the stack. A copy of it opens this line and is
                // remembered in carried. With O and C for the two tags, "O aa bb C" cut between
                // its words gives "O bb C" and then "O aa C".
                if (Count(cur, u"<color") < Count(cur, CloseColor)) {
                    carried = top();
                    cur = carried + cur;
                }
                result += Trim(cur);
                result.push_back(u'\n');
                // No further turn follows the leftmost word, so when it does not fit it becomes
                // the last output line here.
                if (k == 0) {
                    restore(word);
                    if (!carried.empty() && Contains(word, carried)) {
                        word = close(Trim(word));
                        carried.clear();
                    }
                    result += word;
                }
                cur = u" " + word;
                curWidth = space + wordWidth;
            } else if (k == 0) {
                restore(cur);
                closeCarried(cur, true);
                result += cur;
            }
        }
        return result;
    } catch (const StackRanDry&) {
        return std::nullopt;
    }
}

// Without a font the result is 0, so no line counts as too wide and nothing is wrapped.
int ArabicText::CalculateLengthOfText(std::u16string_view message, char32_t skip)
{
    Engine::UI::Text& label = Label();
    const auto& font = label.font();
    if (!font)
        return 0;
    // Asking the font for a character's advance makes its glyph ready at that size and style.
    const int size = label.fontSize();
    const auto style = label.fontStyle();
    int total = 0;
    for (size_t i = 0; i < message.size(); ++i) {
        char32_t c = message[i];
        if (c == skip)
            continue;
        // A surrogate pair is measured as one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < message.size() && message[i + 1] >= 0xDC00 && message[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (message[++i] - 0xDC00);
        total += font->Advance(c, size, style);
    }
    return total;
}

ZARN_REGISTER_COMPONENT(ArabicText, "ArabicText");
