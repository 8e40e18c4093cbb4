#pragma once
// Whole-file reads and crash-safe writes. A write goes to a temporary file beside the target,
// is flushed to the disk, and then renamed over the target, so a reader (or the next launch
// after a crash) sees either the old content or the new one, never a mix.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Engine::IO {

// Reads the whole file. Throws std::system_error when it cannot be opened or read in full.
std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
std::string ReadAllText(const std::filesystem::path& path);

// Replaces the file's content atomically, creating missing parent folders. Throws
// std::system_error on failure; the target is then untouched and no temporary file is left.
void WriteAllBytesAtomic(const std::filesystem::path& path, std::span<const uint8_t> data);
void WriteAllTextAtomic(const std::filesystem::path& path, std::string_view text);

} // namespace Engine::IO
