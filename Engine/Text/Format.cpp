/*
 * Expands the items of a format text in one pass from left to right. At each position
 * FormatComposite tries a doubled brace, then an item through ParseItem, and otherwise copies one
 * character. Inserted values are not scanned again, so braces inside them are harmless.
 */
#include "Engine/Text/Format.h"

#include <charconv>
#include <cstdlib>

namespace Engine::Text {
namespace {

struct Item {
    size_t index = 0;
    int alignment = 0;
    size_t length = 0; // characters of the whole item, braces included
};

// Reads an optional minus and one to six digits. The limit keeps the value within long and int, so
// the conversion cannot fail, and it caps a field width at 999999. On failure `pos` is put back
// where it was.
bool ParseNumber(std::string_view text, size_t& pos, long& out)
{
    size_t start = pos;
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative)
        ++pos;
    size_t digits = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    if (pos == digits || pos - digits > 6) {
        pos = start;
        return false;
    }
    std::from_chars(text.data() + digits, text.data() + pos, out);
    if (negative)
        out = -out;
    return true;
}

void SkipBlanks(std::string_view text, size_t& pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
}

// Parses "{index[,alignment][:format]}" starting at the opening brace.
bool ParseItem(std::string_view text, size_t open, Item& item)
{
    size_t pos = open + 1;
    long index = 0;
    // ParseNumber would accept a minus, and a negative index would turn into a huge size_t.
    if (pos < text.size() && text[pos] == '-')
        return false;
    if (!ParseNumber(text, pos, index))
        return false;
    item.index = static_cast<size_t>(index);
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
        SkipBlanks(text, pos);
        long alignment = 0;
        if (!ParseNumber(text, pos, alignment))
            return false;
        item.alignment = static_cast<int>(alignment);
        SkipBlanks(text, pos);
    }
    if (pos < text.size() && text[pos] == ':') {
        // The clause is skipped unread up to the next brace. An opening brace there makes the item
        // invalid, so "{0:a{1}" is copied as text up to the second brace, where "{1}" is tried
        // afresh.
        while (pos < text.size() && text[pos] != '}' && text[pos] != '{')
            ++pos;
    }
    if (pos >= text.size() || text[pos] != '}')
        return false;
    // For "{1,-8}" this is 6, the distance the caller moves on.
    item.length = pos + 1 - open;
    return true;
}

// Width is counted in bytes of the string, so a character stored as several bytes takes up several
// places of the field.
void Append(std::string& out, const std::string& value, int alignment)
{
    size_t width = static_cast<size_t>(std::abs(alignment));
    size_t pad = value.size() < width ? width - value.size() : 0;
    if (alignment > 0)
        out.append(pad, ' ');
    out += value;
    if (alignment < 0)
        out.append(pad, ' ');
}

} // namespace

std::string FormatComposite(std::string_view format, std::span<const TextValue> args)
{
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        // Doubled braces must be tested before items: "{{0}}" gives the literal text "{0}", not
        // the first value between braces.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        Item item;
        if (c == '{' && ParseItem(format, i, item) && item.index < args.size()) {
            Append(out, args[item.index].str(), item.alignment);
            i += item.length;
            continue;
        }
        // After a refused item only its opening brace is copied here, and scanning resumes right
        // behind it. With two values, "{5}" thus comes out unchanged, one character at a time.
        out += c;
        ++i;
    }
    return out;
}

} // namespace Engine::Text
