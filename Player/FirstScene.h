#pragma once
// The player's first scene: the UI canvas "UICanvas" (canvas, scaler, adaptation and its UI
// camera, from the built-in template "Scene/UICanvas") and the entry object "Main" with
// ZarnApp::Main, whose wake fills the settings at once.
#include <string>

#include "App/Main.h"
#include "Engine/Core/Result.h"
#include "Engine/Scene/Object.h"

namespace Player {

inline constexpr const char* CanvasTemplate = "Scene/UICanvas";
inline constexpr const char* EntryObjectName = "Main";

// Makes the first scene and gives its entry component. Fails when the canvas template is
// missing or cannot be read.
Engine::Result<Engine::Ref<ZarnApp::Main>> LoadFirstScene();

// Plays a build whose selected profile item asks this server (the address of the server's
// folder, ending in "/"): the build profile as the player loaded it is changed before the entry
// component wakes. False when the build has no profile or the selected item is missing (the
// entry component then reports it as it wakes).
bool SelectServer(const std::string& url);

} // namespace Player
