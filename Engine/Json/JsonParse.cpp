#include "Engine/Json/JsonParse.h"

#include <string>

namespace Engine::Json {
namespace {

// The deepest nesting of arrays and objects in the text, counted until it passes `limit`.
// Brackets inside strings do not count. For a text that is well formed up to some point the
// count up to there is the parser's own, so a text the parser would nest too deep never reaches
// it; a malformed text the parser refuses anyway. (A parser callback could count the same, but
// it makes nlohmann's parser many times slower.)
int Depth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

Result<json> Parse(std::string_view text)
{
    if (Depth(text, MaxDepth) > MaxDepth)
        return Fail("JSON text: arrays and objects are nested deeper than " + std::to_string(MaxDepth) + " levels");
    // The library says what is malformed only in its exception; it ends here.
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        return Fail(std::string("JSON text: ") + e.what());
    }
}

} // namespace Engine::Json
