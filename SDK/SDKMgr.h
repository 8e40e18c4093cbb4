#pragma once
// The host of every SDK object: one persistent "__SDKMgr" object with the publisher bridge on
// its child "__SDKCallback". It starts the social-platform SDK and reports an app activation
// when it wakes and on every resume, and writes the log lines the native SDK layer sends it.
#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "SDK/HALVOBase.h"
#include "SDK/MORVA/MORVABase.h"

class SDKMgr : public Engine::Component {
public:
    static constexpr const char* HostName = "__SDKMgr";
    static constexpr const char* CallbackName = "__SDKCallback";

    // The maker's platform bridge; nothing in this build sets it.
    static inline SDK::MORVA::MORVABase* Morva = nullptr;
    static inline Engine::Ref<HALVOBase> Halvo;

    // Creates the host objects and the publisher bridge once.
    static void Initilize();
    static void SetSDKEvent() {}

    // Receivers the native SDK layer calls by name.
    void SDKToEngineLog(const std::string& text);
    void SDKToEngineLogWarning(const std::string& text);
    void SDKToEngineLogError(const std::string& text);

    void Awake() override { ActivateApp(); }
    void OnApplicationPause(bool paused) override
    {
        if (!paused)
            ActivateApp();
    }

    // Tests: forget the host (its objects go with the scene).
    static void ResetForTests();

private:
    void ActivateApp();

    static inline Engine::Ref<SDKMgr> _instance;
};
