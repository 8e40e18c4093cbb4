#pragma once
// The adaptation of the UI canvas to the screen: which side of the design resolution the canvas
// matches (the width on screens as narrow as the design or narrower, else the height), and the
// display cut-outs measured in canvas units: CutoutsHeight (top in portrait, right in
// landscape, at most 100) and CutoutsBottonHeight (bottom in portrait, left in landscape). It
// measures when it wakes and once more 0.5 s later; each measurement that the screen reports
// cut-outs for re-pads the UI manager's nodes and re-corrects every active UIAdaptive.
#include <cstdint>

#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Routine.h"
#include "Engine/UI/AspectRatioFitter.h"
#include "Engine/UI/CanvasScaler.h"

class CanvasAdaptive : public Engine::Component {
private:
    Engine::Ref<Engine::UI::AspectRatioFitter> aspect;
    Engine::Ref<Engine::UI::CanvasScaler> canvas;

public:
    int32_t CutoutsHeight = 0;
    int32_t CutoutsBottonHeight = 0;
    float HightScale = 1;

    void Awake() override;
    void Adaptive();

private:
    void SetCutoutsHeight();
    static Engine::Routine ResetAdaptive(CanvasAdaptive* self);

    ZARN_JSON_READ_FIELDS(CanvasAdaptive, CutoutsHeight, CutoutsBottonHeight)
};
