/*
 * Makes the Renderer component known to the component registry by name.
 */
#include "Engine/Render/Renderer.h"

#include "Engine/Scene/ComponentRegistry.h"

ZARN_REGISTER_COMPONENT(Engine::Renderer, "Renderer");
