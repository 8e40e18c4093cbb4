/*
 * Combines a flag, set when a press begins on the object, with touches polled each frame, which
 * alone do not tell where they began.
 */
#include "Zarn_MainLibrary/Library/UIExtend/ModelScrol.h"

#include "Engine/Input/InputState.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Transform.h"

using Engine::Input::InputState;

void ModelScrol::OnMouseDown() { inmod = true; }

void ModelScrol::Update()
{
    if (InputState::touchCount() == 0) {
        inmod = false;
        return;
    }
    if (InputState::touchCount() != 1 || !inmod)
        return;
    Engine::Vector2 d = InputState::GetTouch(0).deltaPosition;
    Engine::Transform& t = transform();
    // Multiplying from the left turns about the world's axis; 20 pixels to the right give -3
    // degrees.
    if (Horizontal)
        t.setRotation(Engine::Quaternion::Euler(0, -0.15f * d.x, 0) * t.rotation());
    if (Vertical)
        t.setRotation(Engine::Quaternion::Euler(0.15f * d.y, 0, 0) * t.rotation());
}

ZARN_REGISTER_COMPONENT(ModelScrol, "ModelScrol");
