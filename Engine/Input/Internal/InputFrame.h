#pragma once
// The input phase of the frame: the polled state takes what the simulator was given, the
// current event system routes it, and presses reach the 2D colliders. Hooked into the runtime
// the first time anything of the input layer is used, and kept for the life of the process.
namespace Engine::Input::Internal {

void EnsureInputPump();
// The collider presses of the frame (Collider2D.cpp).
void ProcessColliderPresses();

} // namespace Engine::Input::Internal
