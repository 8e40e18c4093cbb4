/*
 * Puts the bridge component on a scene object, starts the publisher SDK's own object beside it,
 * and turns the game's numeric level events into the SDK's text-keyed calls.
 */
#include "SDK/HALVOBase.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Platform/PlatformSDKs.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Text/Format.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

Engine::Ref<HALVOBase> HALVOBase::Create(Engine::SceneObject& object)
{
    auto& bridge = object.AddComponent<HALVOBase>();
    if (auto sdkTemplate = Engine::Resources::Load<Engine::ObjectTemplate>(TemplatePath)) {
        auto& sdkObject = Engine::Instantiate(*sdkTemplate);
        // Keeps the SDK's object through scene loads. The object that carries the bridge is not
        // marked here, so its lifetime stays with the caller.
        Engine::SceneObject::DontDestroyOnLoad(sdkObject);
    } else {
        Zarn::CLog::Error(std::string("SDK: no built-in template ") + TemplatePath);
    }
    // Straight to the engine's log: the consent flags are written whatever the log switch says.
    Engine::PublisherSDK::I().SubscribeInitFinished([](bool adConsent, bool analyticsConsent) {
        Engine::Log::Info(Engine::Text::Format("[Brindle] Init AdConsent:{0} AnalyticsConsent{1}", adConsent, analyticsConsent));
    });
    return Engine::Ref<HALVOBase>(bridge);
}

void HALVOBase::OnGameStarted(int32_t levelNumber)
{
    Engine::PublisherSDK::I().GameStarted(std::to_string(levelNumber));
}

void HALVOBase::OnGameFinished(bool isUserCompleteLevel, float score, int32_t levelNumber)
{
    // The level goes out as decimal text, 12 as "12", the same form GameStarted receives; the last
    // two optional arguments are left empty.
    Engine::PublisherSDK::I().GameFinished(isUserCompleteLevel, score, std::to_string(levelNumber), std::nullopt,
        std::nullopt);
}
