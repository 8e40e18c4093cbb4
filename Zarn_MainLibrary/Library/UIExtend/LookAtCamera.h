#pragma once
// Turns its object every frame so that it faces the target (with the world's up as up); with
// IsLootAtMain the target is the main camera found when it wakes.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/Transform.h"

class LookAtCamera : public Engine::Component {
public:
    Engine::Ref<Engine::Transform> target;
    bool IsLootAtMain = false;

    void Awake() override;
    void Update() override;

    ZARN_JSON_READ_FIELDS(LookAtCamera, target, IsLootAtMain)
};
