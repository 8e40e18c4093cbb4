#pragma once
// The one way the engine and the framework read files. A file is read whole into memory, or
// handed on a block at a time to whoever digests it (so a checksum never holds the file). A
// failure names the file and the reason ("cannot open '<path>': No such file or directory").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::IO {

// The file's bytes from `offset` to its end. An offset past the end is an error; an offset at
// the end gives the empty text.
Result<std::string> ReadFile(const std::filesystem::path& path, uint64_t offset = 0);

// Passes the file's bytes to `consume` in order, in blocks, and gives how many there were.
Result<uint64_t> ReadFileBlocks(const std::filesystem::path& path,
                                const std::function<void(std::string_view block)>& consume);

} // namespace Engine::IO
