#pragma once
// The one way the engine turns JSON text into a tree. Every text it reads may come from a
// download or a stored file, so the reader bounds what it accepts: malformed text, a number
// outside a double's range and nesting deeper than MaxDepth are a JsonError, never a library
// exception or a stack overflow further on (copying, dumping and walking a tree all recurse).
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::Json {

using nlohmann::json;

// What the JSON mapper's readers raise for a value of the wrong type or out of range.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arrays and objects nested inside each other: at most this many levels ("[[1]]" has two).
inline constexpr int MaxDepth = 256;

Result<json> Parse(std::string_view text);

} // namespace Engine::Json
