#pragma once
// The publisher SDK's bridge: starts the SDK's own scene object, logs the consent flags the SDK
// reports once its start-up has finished, and passes level starts and finishes on.
#include <cstdint>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"

class HALVOBase : public Engine::Component {
public:
    static constexpr const char* TemplatePath = "Prefabs/Brindle";

    // Adds the bridge to the object and starts the SDK's object from its built-in template (a
    // missing template is an error line, and the bridge works all the same).
    static Engine::Ref<HALVOBase> Create(Engine::SceneObject& object);

    virtual void Init() {}
    void OnGameStarted(int32_t levelNumber);
    void OnGameFinished(bool isUserCompleteLevel, float score, int32_t levelNumber);
};
