/*
 * Names the running platform and derives the store channel from that name.
 */
#include "SDK/PRLM/PRLMAnalytics.h"

#include "Engine/Platform/Application.h"

namespace SDK::PRLM {

std::string PRLMAnalytics::GetPlatform()
{
    switch (Engine::Application::platform()) {
    case Engine::RuntimePlatform::IPhonePlayer: return "iOS";
    case Engine::RuntimePlatform::Android: return "Android";
    default: return "PC";
    }
}

std::string PRLMAnalytics::GetChannel()
{
    std::string platform = GetPlatform();
    // These comparisons rely on the exact texts GetPlatform returns; change both together, or the
    // channel comes back empty.
    if (platform == "Android")
        return "Google";
    if (platform == "iOS")
        return "Apple";
    return {};
}

} // namespace SDK::PRLM
