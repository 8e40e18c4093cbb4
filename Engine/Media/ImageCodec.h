#pragma once
// Image files to textures and back: PNG and JPEG are read (told apart by their leading bytes),
// PNG is written. Anything else, and any damaged or cut-short file, is refused with a text
// that says why; a refused input never yields a half-decoded texture.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"
#include "Engine/Media/Texture.h"

namespace Engine::ImageCodec {

// Images larger than this are refused before any pixel memory is taken.
inline constexpr int MaxDimension = 16384;
inline constexpr uint64_t MaxPixels = uint64_t{32} * 1024 * 1024;

Result<std::shared_ptr<Texture>> Decode(std::span<const uint8_t> bytes);
inline Result<std::shared_ptr<Texture>> Decode(std::string_view bytes)
{
    return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The texture's pixels as a PNG file (RGBA, 8 bits a channel); an error for a texture that
// keeps no pixels.
Result<std::string> EncodePNG(const Texture& texture);

} // namespace Engine::ImageCodec
