/*
 * Fits the UI canvas to the screen and hands the cut-out sizes on to the UI. Awake finds the
 * scaler, adds an aspect fitter if there is none, measures at once and starts a routine that
 * measures again. Each measurement takes the cut-outs first, then compares the screen's shape with
 * Settings::ScreenMin to choose the side to match. The cut-out sizes stay in the public fields,
 * from which UIMgr and UIAdaptive read them, including those created after the measurement.
 */
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"

#include <algorithm>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Screen.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIAdaptive.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Settings.h"

using AspectMode = Engine::UI::AspectRatioFitter::AspectMode;

void CanvasAdaptive::Awake()
{
    canvas = GetComponent<Engine::UI::CanvasScaler>();
    aspect = GetComponent<Engine::UI::AspectRatioFitter>();
    if (!aspect)
        aspect = &gameObject().AddComponent<Engine::UI::AspectRatioFitter>();
    Adaptive();
    Engine::RoutineRunner::Start(*this, ResetAdaptive(this));
}

Engine::Routine CanvasAdaptive::ResetAdaptive(CanvasAdaptive* self)
{
    // The screen may report its final size and cut-outs a little after start-up.
    co_await Engine::WaitForSeconds{0.5f};
    self->Adaptive();
}

void CanvasAdaptive::Adaptive()
{
    SetCutoutsHeight();
    const auto width = static_cast<float>(Engine::UI::Screen::width());
    const auto height = static_cast<float>(Engine::UI::Screen::height());
    if (width <= 0 || height <= 0)
        return;
    const float a = width / height;
    const float d = Zarn::Settings::ScreenMin.x / Zarn::Settings::ScreenMin.y;
    const bool narrow = a <= d;
    if (canvas)
        canvas->matchWidthOrHeight = narrow ? 0.0f : 1.0f;
    // The factor by which the screen is narrower than the design, 1 when it is not. With a
    // ScreenMin of 720 x 1280 (d = 0.5625), a 1080 x 2400 screen has a = 0.45 and gets 1.25.
    HightScale = narrow ? d / a : 1.0f;
    if (aspect) {
        aspect->setAspectMode(narrow ? AspectMode::WidthControlsHeight : AspectMode::HeightControlsWidth);
        aspect->setAspectRatio(a);
    }
}

void CanvasAdaptive::SetCutoutsHeight()
{
    const auto& cutouts = Engine::UI::Screen::cutouts();
    if (!cutouts)
        return;
    const auto width = static_cast<float>(Engine::UI::Screen::width());
    const auto height = static_cast<float>(Engine::UI::Screen::height());
    if (width <= 0 || height <= 0)
        return;
    const bool portrait = Zarn::Settings::IsPortrait();
    for (const Engine::Rect& r : *cutouts) {
        if (portrait) {
            // Screen pixels become canvas units through the width: an 80 pixel cut-out on a screen
            // 1080 wide, with ScreenMin.x at 720, gives 53.3, cut to 53. The maximum includes the
            // earlier value, so a later measurement can raise the height but not lower it.
            CutoutsHeight = static_cast<int32_t>(std::max(static_cast<float>(CutoutsHeight),
                                                          r.height * Zarn::Settings::ScreenMin.x / width));
        } else {
            auto v = static_cast<int32_t>(std::max(static_cast<float>(CutoutsHeight),
                                                   r.width * Zarn::Settings::ScreenMin.y / height));
            CutoutsHeight = v;
            CutoutsBottonHeight = v;
        }
    }
    if (CutoutsHeight > 100)
        CutoutsHeight = 100;
    auto& ui = Zarn::UIMgr::I;
    if (!ui || !ui->UIRoot)
        return;
    // Padding overwrites the nodes' offsets, so it comes first; the other way round it would wipe
    // out the correction of a UIAdaptive that sits on a node itself.
    ui->SetNodePadding();
    for (auto&& adaptive : ui->UIRoot->gameObject().GetComponentsInChildren<Zarn::UIAdaptive>())
        if (adaptive)
            adaptive->Reset();
}

ZARN_REGISTER_COMPONENT(CanvasAdaptive, "CanvasAdaptive");
