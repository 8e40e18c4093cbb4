/*
 * Drives an endless path tween and acts at the end of each pass. Awake configures the path beside
 * it, and Start hooks the step callback before it starts play. Each completed step then leads to
 * OnStepComplete, which turns the child at once or leaves that to the Rest routine. Awake has to
 * run before Start, which uses the path without a check.
 */
#include "Zarn_MainLibrary/Library/UIExtend/TweenPathExtend.h"

#include <array>
#include <string_view>

#include "Engine/Json/FieldJson.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"

void TweenPathExtend::Awake()
{
    auto animators = gameObject().GetComponentsInChildren<Engine::Animator>();
    animator = animators.empty() ? nullptr : animators.front();
    path = GetComponent<Engine::TweenPath>();
    // The path's duration is read as a speed.
    path->isSpeedBased = true;
    path->loops = -1;
    path->loopType = loopType;
    path->duration = Speed;
}

void TweenPathExtend::Start()
{
    SetAnimatorSpeed(Speed);
    // The tween belongs to the path component and can outlast this one, so the callback tests its
    // reference before each use.
    Engine::Ref<TweenPathExtend> self = this;
    path->tween().OnStepComplete([self] {
        if (self)
            self->OnStepComplete();
    });
    path->Play();
}

void TweenPathExtend::OnStepComplete()
{
    if (IdleTime > 0)
        Engine::RoutineRunner::Start(*this, Rest(this));
    else
        TurnChild();
}

Engine::Routine TweenPathExtend::Rest(TweenPathExtend* self)
{
    self->SetAnimatorSpeed(0);
    self->path->Pause();
    co_await Engine::WaitForSeconds{self->IdleTime};
    // The turn follows the wait: the model rests facing the way it came and sets off already
    // turned.
    self->TurnChild();
    self->SetAnimatorSpeed(self->Speed);
    self->path->Play();
}

void TweenPathExtend::TurnChild()
{
    if (!YoyoRotationChildFirst || loopType != Engine::LoopType::Yoyo)
        return;
    // The flag starts true, so the first end sets 180 degrees about y and the second sets the
    // identity again. Both overwrite any authored rotation of the child.
    isForward = !isForward;
    for (auto child : gameObject().children()) {
        child->transform().localRotation =
            isForward ? Engine::Quaternion::identity() : Engine::Quaternion::Euler(0, 180, 0);
        // Only the first child is turned; with no children the loop does nothing.
        break;
    }
}

void TweenPathExtend::SetAnimatorSpeed(float value)
{
    if (animator)
        animator->SetFloat("Speed", value);
}

namespace {

[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<TweenPathExtend>("TweenPathExtend", [](TweenPathExtend& t, const nlohmann::json& f) {
        const std::string where = "TweenPathExtend";
        Engine::Json::ReadField(f, "Speed", t.Speed, where);
        Engine::Json::ReadEnum(f, "loopType", t.loopType,
                                     std::array<std::string_view, 3>{"Restart", "Yoyo", "Incremental"}, where);
        Engine::Json::ReadField(f, "YoyoRotationChildFirst", t.YoyoRotationChildFirst, where);
        Engine::Json::ReadField(f, "IdleTime", t.IdleTime, where);
    });
    return true;
}();

} // namespace
