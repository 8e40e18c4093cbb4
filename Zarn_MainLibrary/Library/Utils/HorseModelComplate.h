#pragma once
// The parts of a horse model template that the game drives: the horse's and the jockey's
// animators, the idle and running shadows, the running dust and the horse's renderer, all set
// in the template.
#include "Engine/Json/JsonMapper.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/RefJson.h"
#include "Engine/Scene/SceneObject.h"

class HorseModelComplate : public Engine::Component {
public:
    Engine::Ref<Engine::Animator> HorseAnimation;
    Engine::Ref<Engine::Animator> JockeyAnimation;
    Engine::Ref<Engine::SceneObject> IdleShadow;
    Engine::Ref<Engine::SceneObject> RunShadow;
    Engine::Ref<Engine::SceneObject> RunDust;
    Engine::Ref<Engine::Renderer> HoseNoRenderer;

    ZARN_JSON_READ_FIELDS(HorseModelComplate, HorseAnimation, JockeyAnimation, IdleShadow, RunShadow, RunDust,
                          HoseNoRenderer)
};
