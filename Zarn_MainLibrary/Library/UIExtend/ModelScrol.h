#pragma once
// Turns a model while one finger drags over it: a press on the object's collider starts it, and
// each frame in which exactly one touch is down the model turns 0.15 degree per pixel of that
// touch's movement since the previous frame, about the world's axes: Horizontal turns it about
// the vertical axis (a drag to the right by a negative angle), Vertical about the x axis (a
// drag upward by a positive angle). It ends when no touch is down; two or more touches hold it.
// Only touches count: the mouse never turns the model.
#include "Engine/Input/Collider2D.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

class ModelScrol : public Engine::Component, public Engine::Input::IColliderPressHandler {
private:
    bool inmod = false;

public:
    bool Horizontal = false;
    bool Vertical = false;

    void OnMouseDown() override;
    void Update() override;

    ZARN_JSON_READ_FIELDS(ModelScrol, Horizontal, Vertical)
};
