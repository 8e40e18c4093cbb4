#pragma once
// Content checksums of the package formats: SHA-256 names and verifies files, CRC-32 guards a
// bundle's body when it is loaded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::Packages {

std::string Sha256Hex(std::string_view bytes);
Result<std::string> Sha256FileHex(const std::filesystem::path& path);
uint32_t Crc32(std::string_view bytes);

} // namespace Engine::Packages
