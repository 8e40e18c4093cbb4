#include "App/Component/CameraManger.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"

void CameraManger::Awake()
{
    I = this;
    Engine::SceneObject::DontDestroyOnLoad(gameObject());

    // The object itself first, then its active children depth first.
    auto cameras = gameObject().GetComponentsInChildren<Engine::Camera>();
    topCamera_ = cameras.empty() ? nullptr : cameras.front();

    if (auto canvasObject = Engine::SceneObject::Find("UICanvas"))
        if (auto canvas = canvasObject->GetComponent<Engine::UI::Canvas>())
            uiCamera_ = canvas->worldCamera;
    if (uiCamera_)
        _uiCameraData = &uiCamera_->GetCameraData();

    if (topCamera_) {
        _originTopCameraPostion = topCamera_->transform().position();
        _originTopCameraEulerAngles = topCamera_->transform().eulerAngles();
        _originTopCameraSize = topCamera_->orthographicSize;
    }
}

void CameraManger::Update()
{
    // A destroyed camera reads as none: losing the main camera to a destroy with no successor
    // is no change.
    Engine::Ref<Engine::Camera> current = Engine::Camera::main();
    if (current != mainCamera_) {
        mainCamera_ = current;
        if (!current) {
            // The UI draws on its own.
            _mainCameraData = nullptr;
            if (_uiCameraData)
                _uiCameraData->renderType = Engine::CameraRenderType::Base;
        } else {
            _mainCameraData = &current->GetCameraData();
            if (_uiCameraData)
                _uiCameraData->renderType = Engine::CameraRenderType::Overlay;
            auto& stack = _mainCameraData->cameraStack;
            stack.clear();
            for (const auto& overlay : {uiCamera_, topCamera_})
                if (overlay)
                    stack.push_back(overlay);
            current->cullingMask = 1; // layer 0 only: the overlays draw the rest
        }
    }
    if (_topCameraSyncMain && mainCamera_ && topCamera_) {
        auto& top = topCamera_->transform();
        top.setPosition(mainCamera_->transform().position());
        top.setRotation(mainCamera_->transform().rotation());
        topCamera_->orthographicSize = mainCamera_->orthographicSize;
    }
}

void CameraManger::TopCameraSyncMain(bool isSync)
{
    _topCameraSyncMain = isSync;
    if (isSync || !topCamera_)
        return;
    auto& top = topCamera_->transform();
    top.setPosition(_originTopCameraPostion);
    top.setEulerAngles(_originTopCameraEulerAngles);
    topCamera_->orthographicSize = _originTopCameraSize;
}

ZARN_REGISTER_COMPONENT(CameraManger, "CameraManger");
