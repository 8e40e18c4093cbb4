#pragma once
// The UI manager: the one UI canvas of the application, the UI root that the content supplies,
// and its named nodes (layers) into which screens are loaded; the open and close animations
// screens play; the insets that keep the nodes clear of the display's cut-outs; and the language
// refresh of every localised label. The framework opens no screen itself: LoadUI is the hot-fix
// code's.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Engine/Render/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

class CanvasAdaptive;

namespace Zarn {

enum class EUIAnim : int32_t { None = 0, FadeIn = 1, FadeOut = 2, ScaleIn = 3, ScaleOut = 4 };

class UIMgr : public BaseMgr<UIMgr> {
public:
    static constexpr const char* CanvasObjectName = "UICanvas";
    static constexpr const char* RootLocation = "UI/UIRoot";

    Engine::Ref<Engine::UI::Canvas> canvas;
    Engine::Ref<CanvasAdaptive> canvasAdaptive;
    Engine::Ref<Engine::Camera> UICamera;
    Engine::Ref<Engine::Camera> UICamera3D; // the hot-fix code's; the framework never sets it
    Engine::Ref<Engine::UI::RectTransform> UIRoot;

private:
    std::unordered_map<std::string, Engine::Ref<Engine::UI::RectTransform>> _uiNodeList;

public:
    // Binds the canvas of the scene object "UICanvas", its world camera and its adaptation, and
    // keeps the canvas across scenes. A first scene without that canvas is an error.
    void Initialize();
    // Loads the UI root into the canvas, fills the node table and pads the nodes. Two nodes of
    // one name fail the task.
    Tasks::CTask<> InitializeUIRoot();
    // Loads the screen "UI/" + uiPath under the named node (the root when there is none) and
    // stretches it over the node.
    Tasks::CTask<Engine::Ref<Engine::SceneObject>> LoadUI(std::string uiPath, std::string uiNode);
    // Plays the animation; the task ends after a fixed wait, whatever the tweens do.
    Tasks::CTask<> UIAnim(Engine::Ref<Engine::SceneObject> target, EUIAnim anim);
    // Insets every node by the cut-out heights (overwriting its offsets).
    void SetNodePadding();
    // Lets a background inside a padded node reach over the cut-outs again.
    void SetUIBgPadding(const Engine::Ref<Engine::UI::RectTransform>& rect);
    void RefreshLang();

private:
    Engine::Ref<Engine::Transform> _GetUINode(const std::string& node);
};

} // namespace Zarn
