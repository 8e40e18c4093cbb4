#pragma once
// Content checksums of the package formats: SHA-256 names and verifies files, CRC-32 guards a
// bundle's body when it is loaded.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Packages {

std::string Sha256Hex(std::string_view bytes);
// None when the file cannot be read.
std::optional<std::string> Sha256FileHex(const std::filesystem::path& path);
uint32_t Crc32(std::string_view bytes);

} // namespace Engine::Packages
