#pragma once
// Keeps its object moving along the path of the TweenPath beside it, for ever, at Speed path
// units a second, with an optional rest of IdleTime seconds at each end of a pass (the first
// animator's "Speed" parameter reads 0 while it rests). On a back-and-forth path the first
// child turns half round at each end, so that a model placed there faces the way it goes.
#include "Engine/Render/Animator.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Tween/TweenPath.h"

class TweenPathExtend : public Engine::Component {
public:
    float Speed = 3;
    Engine::LoopType loopType = Engine::LoopType::Restart;
    bool YoyoRotationChildFirst = true;
    float IdleTime = 0;

    void Awake() override;
    void Start() override;

protected:
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::TweenPath> path;
    bool isForward = true;

private:
    void OnStepComplete();
    static Engine::Routine Rest(TweenPathExtend* self);
    void TurnChild();
    void SetAnimatorSpeed(float value);
};
