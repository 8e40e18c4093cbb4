#pragma once
// The platform SDKs the app's bridges talk to. None of them exists on this device, so each is
// a stand-in that records what it is asked and answers the way the SDK does; the player runs
// on them, and tests read and steer them.
//
// The social-platform SDK answers its initialisation in a later frame (as the real one does,
// once its servers have answered); a test may hold that answer back.
// The publisher SDK finishes its own start-up when its scene object starts (the
// PublisherSDKHost component of its object template) and then tells its subscribers the two
// consent flags.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Connection.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class SocialSDK {
public:
    static SocialSDK& I();

    bool IsInitialized() const { return initialized_; }
    // The completion is called once the SDK is ready, in a later frame.
    void Init(std::function<void()> onInitComplete);
    void ActivateApp() { ++activations_; }

    // What it was asked.
    int initRequests() const { return initRequests_; }
    int activations() const { return activations_; }
    // Holds initialisations back until ReleaseInit; releasing answers every pending one.
    void HoldInit(bool hold) { hold_ = hold; }
    void ReleaseInit();

    void ResetForTests();

private:
    friend class ModuleStates;
    SocialSDK();
    void Pump();

    bool initialized_ = false;
    bool hold_ = false;
    int initRequests_ = 0;
    int activations_ = 0;
    std::vector<std::function<void()>> pending_;
    Connection pump_;
};

class PublisherSDK {
public:
    struct LevelEvent {
        bool started = true;          // false: a finish
        std::string levelName;        // the start's level name, or the finish's first dimension
        bool completed = false;
        float score = 0;
        std::optional<std::string> dimension2, dimension3;
    };
    using InitFinished = std::function<void(bool adConsent, bool analyticsConsent)>;

    static PublisherSDK& I();

    void SubscribeInitFinished(InitFinished callback) { subscribers_.push_back(std::move(callback)); }
    void GameStarted(std::string levelName);
    void GameFinished(bool completed, float score, std::string dimension1, std::optional<std::string> dimension2,
        std::optional<std::string> dimension3);

    // Its start-up has finished: every subscriber hears the consent flags.
    void FinishStartup(bool adConsent, bool analyticsConsent);

    const std::vector<LevelEvent>& events() const { return events_; }
    size_t subscribers() const { return subscribers_.size(); }
    void ResetForTests();

private:
    std::vector<InitFinished> subscribers_;
    std::vector<LevelEvent> events_;
};

// The publisher SDK's own component, on the object its template makes: it finishes the SDK's
// start-up when it starts, with the consent flags the template gives it.
struct PublisherSDKHost : Component {
    bool adConsent = false;
    bool analyticsConsent = false;
    void Start() override { PublisherSDK::I().FinishStartup(adConsent, analyticsConsent); }
    ZARN_JSON_READ_FIELDS(PublisherSDKHost, adConsent, analyticsConsent)
};

} // namespace Engine
