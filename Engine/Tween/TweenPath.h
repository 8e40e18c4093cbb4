#pragma once
// Tweens along a path: the object's local position runs from where it stands through each
// waypoint in turn, in straight lines, at an even pace along the whole length. The TweenPath
// component carries a path authored on an object and plays it.
#include <vector>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"
#include "Engine/Tween/Tween.h"

namespace Engine {

// The path tween of the transform's local position. With speedBased, `durationOrSpeed` is a
// speed in units per second and one pass lasts the path's length over it (a speed of 0 or
// less never moves). A path of no length ends at its first step.
Tween DOLocalPath(Transform& t, std::vector<Vector3> waypoints, float durationOrSpeed, bool speedBased = false);

class TweenPath : public Component {
public:
    // Local positions the object passes, after the one it stands at when the tween is made.
    std::vector<Vector3> waypoints;
    float duration = 1;         // seconds of a pass, or the speed when isSpeedBased
    bool isSpeedBased = false;
    int loops = 1;              // -1: without end
    LoopType loopType = LoopType::Restart;
    Ease easeType = Ease::Linear;
    bool autoPlay = true;

    // The path's tween, made from the fields on the first call (at Start at the latest), so
    // that what other components set when they wake counts.
    Tween tween();
    void Play() { tween().Play(); }
    void Pause() { tween().Pause(); }

    void Start() override;
    void OnDestroy() override { tween_.Kill(); }

private:
    Tween tween_;
    bool made_ = false;
};

} // namespace Engine
