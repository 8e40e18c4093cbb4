#pragma once
// Emptying a folder of the app's own storage, and nothing beyond it.
#include <filesystem>

#include "Engine/Core/Result.h"

namespace Engine::IO {

// Deletes everything inside `folder` (its sub-folders with their contents first, then its
// files); the folder itself stays. Links inside are deleted as links: what they point at is
// never touched. Refused, with the reason and nothing deleted, when `boundary` is empty or
// relative, when `folder` is missing, a link or no folder, or when it does not lie in
// `boundary` (or is it). A deletion that fails ends the work with its reason; what was deleted
// before stays deleted.
Status EmptyFolderWithin(const std::filesystem::path& folder, const std::filesystem::path& boundary);

} // namespace Engine::IO
