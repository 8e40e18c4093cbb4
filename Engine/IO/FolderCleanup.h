#pragma once
// Emptying a folder of the app's own storage, and nothing beyond it.
#include <filesystem>

#include "Engine/Core/Result.h"

namespace Engine::IO {

// Deletes everything inside `folder` (its sub-folders with their contents first, then its
// files); `folder` itself stays, and may be `boundary` itself, which is then left empty. Links
// inside are deleted as links: what they point at is never touched. Refused, with the reason and
// nothing deleted, when `boundary` is empty or relative; when `folder` is missing, a link or no
// folder; when it lies outside `boundary`; and when it is the root folder "/" or the user's home
// folder (HOME, or the home of the user's entry in the user database), whatever `boundary` is. A
// deletion that fails ends the work with its reason; what was deleted before stays deleted.
Status EmptyFolderWithin(const std::filesystem::path& folder, const std::filesystem::path& boundary);

} // namespace Engine::IO
