#pragma once
// Text and binary content, from the built-in resources or from a content package; the bytes
// are kept as they are stored.
#include <cstdint>
#include <span>
#include <string>

#include "Engine/Scene/Object.h"

namespace Engine {

class TextAsset : public Object {
public:
    std::string name; // the last part of the path, without an extension
    std::string text; // the file's bytes as they are
    std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
};

} // namespace Engine
