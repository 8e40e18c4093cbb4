/*
 * Builds the SDK host objects once, reports app activations to the social SDK and passes native
 * log lines to the game's log.
 */
#include "SDK/SDKMgr.h"

#include "Engine/Platform/NativeMessages.h"
#include "Engine/Services.h"
#include "Engine/Platform/PlatformSDKs.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

ZARN_REGISTER_RECEIVER(SDKMgr, "SDKToEngineLog", &SDKMgr::SDKToEngineLog);
ZARN_REGISTER_RECEIVER(SDKMgr, "SDKToEngineLogWarning", &SDKMgr::SDKToEngineLogWarning);
ZARN_REGISTER_RECEIVER(SDKMgr, "SDKToEngineLogError", &SDKMgr::SDKToEngineLogError);

void SDKMgr::Initilize()
{
    // A repeated call changes nothing, so the publisher bridge is not created twice.
    if (_instance)
        return;
    auto& host = Engine::SceneObject::Create(HostName);
    _instance = Engine::Ref<SDKMgr>(host.AddComponent<SDKMgr>());
    auto& callback = Engine::SceneObject::Create(CallbackName);
    // The callback object hangs under the host, so the bridge on it belongs to the host's
    // hierarchy.
    callback.SetParent(&host);
    Halvo = HALVOBase::Create(callback);
    Engine::SceneObject::DontDestroyOnLoad(host);
}

void SDKMgr::ActivateApp()
{
    // Activation needs an initialised SDK. When it is not ready, the report is made from the
    // completion callback, which fetches the SDK afresh and captures nothing of this component.
    auto& social = Engine::SocialSDK::I();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        social.Init([] { Engine::SocialSDK::I().ActivateApp(); });
}

void SDKMgr::SDKToEngineLog(const std::string& text) { Zarn::CLog::Log(text); }
void SDKMgr::SDKToEngineLogWarning(const std::string& text) { Zarn::CLog::Warning(text); }
void SDKMgr::SDKToEngineLogError(const std::string& text) { Zarn::CLog::Error(text); }

void SDKMgr::ResetForTests()
{
    // Clearing this reference reopens the guard in Initilize, so the next call builds a new host.
    _instance = nullptr;
    Halvo = nullptr;
    Morva = nullptr;
}

namespace {

// The SDK bridges' statics start afresh with the engine's services.
[[maybe_unused]] const bool g_restartRegistered = (Engine::Services::AddRestartHook(&SDKMgr::ResetForTests), true);

} // namespace
