/*
 * Records what the game asks of two SDKs and plays back their answers. Init queues its completion,
 * and a pump in the Async phase answers the whole queue unless it is held. The publisher side
 * appends level events and calls its subscribers once start-up finishes.
 */
#include "Engine/Platform/PlatformSDKs.h"

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"

namespace Engine {

ZARN_REGISTER_COMPONENT(PublisherSDKHost, "PublisherSDKHost");

SocialSDK& SocialSDK::I() { return ModuleStates::I().Get<SocialSDK>(); }

SocialSDK::SocialSDK() : pump_(FrameHooks::I().Add(FramePhase::Async, [this] { Pump(); })) {}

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
    // Moved out before the loop, so an answer that calls Init again lands in the emptied pending_
    // and waits for a later release instead of changing the vector being walked.
    auto answers = std::move(pending_);
    pending_.clear();
    for (auto& answer : answers)
        if (answer)
            Log::Guard(answer);
}

void SocialSDK::ResetForTests()
{
    // The pump stays connected, so Init is still answered after a reset.
    initialized_ = hold_ = false;
    initRequests_ = activations_ = 0;
    pending_.clear();
}

PublisherSDK& PublisherSDK::I() { return ModuleStates::I().Get<PublisherSDK>(); }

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
        Log::Guard([&] { subscriber(adConsent, analyticsConsent); });
}

void PublisherSDK::ResetForTests()
{
    subscribers_.clear();
    events_.clear();
}

} // namespace Engine
