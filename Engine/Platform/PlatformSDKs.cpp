#include "Engine/Platform/PlatformSDKs.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {

ZARN_REGISTER_COMPONENT(PublisherSDKHost, "PublisherSDKHost");

SocialSDK& SocialSDK::I()
{
    static SocialSDK* sdk = new SocialSDK;   // lives as long as the frame pump that answers it
    return *sdk;
}

SocialSDK::SocialSDK() { Runtime::I().AddServicePump(FramePhase::Async, [this] { Pump(); }); }

void SocialSDK::Init(std::function<void()> onInitComplete)
{
    ++initRequests_;
    pending_.push_back(std::move(onInitComplete));
}

void SocialSDK::Pump()
{
    if (!hold_)
        ReleaseInit();
}

void SocialSDK::ReleaseInit()
{
    if (pending_.empty())
        return;
    initialized_ = true;
    auto answers = std::move(pending_);
    pending_.clear();
    for (auto& answer : answers)
        if (answer)
            Runtime::Guard(answer);
}

void SocialSDK::ResetForTests()
{
    initialized_ = hold_ = false;
    initRequests_ = activations_ = 0;
    pending_.clear();
}

PublisherSDK& PublisherSDK::I()
{
    static PublisherSDK sdk;
    return sdk;
}

void PublisherSDK::GameStarted(std::string levelName)
{
    LevelEvent e;
    e.levelName = std::move(levelName);
    events_.push_back(std::move(e));
}

void PublisherSDK::GameFinished(bool completed, float score, std::string dimension1,
    std::optional<std::string> dimension2, std::optional<std::string> dimension3)
{
    events_.push_back({false, std::move(dimension1), completed, score, std::move(dimension2), std::move(dimension3)});
}

void PublisherSDK::FinishStartup(bool adConsent, bool analyticsConsent)
{
    for (auto& subscriber : subscribers_)
        Runtime::Guard([&] { subscriber(adConsent, analyticsConsent); });
}

void PublisherSDK::ResetForTests()
{
    subscribers_.clear();
    events_.clear();
}

} // namespace Engine
