#pragma once
// Crash-safe file writes. A write goes to a temporary file beside the target, is flushed to the
// disk, and then renamed over the target, so a reader (or the next launch after a crash) sees
// either the old content or the new one, never a mix.
#include <filesystem>
#include <string_view>

#include "Engine/Core/Result.h"

namespace Engine::IO {

// Whether a write may create the missing folders on the way to its file.
enum class MissingFolders { Create, Fail };

// Replaces the file's content atomically. On failure the target is untouched and no temporary
// file is left; with MissingFolders::Fail a missing folder is such a failure and nothing is
// created.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, MissingFolders folders);

} // namespace Engine::IO
