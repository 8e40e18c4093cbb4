// The SDK bridges: the host objects made once, the social SDK's start and activations, the
// publisher SDK's consent line and level events, the maker's bridge's log lines and callbacks,
// the native layer's calls by name, and the analytics bridge's answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/Device.h"
#include "Engine/Platform/NativeMessages.h"
#include "Engine/Platform/PlatformSDKs.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "SDK/PRLM/PRLMAnalytics.h"
#include "SDK/SDKMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

using Engine::LogType;
using SDK::MORVA::MORVABase;

namespace {

// Each test begins with restarted services, the resources of the build folder and the log switch
// on.
class SDKTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(ZARN_BINARY_DIR "/Resources"); }
    void TearDown() override
    {
        // Leaves the device profile pointing at the relative folder again, so that tests outside
        // this fixture do not read from the build folder.
        Reset("Resources");
    }

    void Reset(const std::string& resources)
    {
        Engine::Services::Restart();
        // The profile is read after the restart and written back with one field changed, so the
        // other fields keep their values.
        auto profile = Engine::Device::Profile();
        profile.resourcesFolder = resources;
        Engine::Device::SetProfile(profile);
        // The switch is static and one test below turns it off; setting it here keeps that from
        // reaching the next test.
        Zarn::CLog::SetIsShowLog(true);
    }

    static size_t Named(const std::string& name)
    {
        size_t n = 0;
        // Empty entries of the object list are skipped, and each match adds 1 to the count. The
        // caller can thus tell a missing object (0) from a doubled one (2).
        for (const auto& object : Engine::Runtime::I().Objects())
            n += object && object->name() == name;
        return n;
    }
};

} // namespace

TEST_F(SDKTest, TheHostObjectsAreMadeOnceAndSurviveSceneLoads)
{
    Engine::LogCapture log;
    SDKMgr::Initilize();
    // The second call must find the host objects and add nothing. The scene load after it would
    // remove them if they were ordinary objects of the scene.
    SDKMgr::Initilize();
    Engine::Runtime::I().Step();
    Engine::Runtime::I().LoadScene("Next");
    Engine::Runtime::I().Step();
    EXPECT_EQ(Named("__SDKMgr"), 1u);
    EXPECT_EQ(Named("__SDKCallback"), 1u);
    EXPECT_EQ(Named("Brindle"), 1u);
    auto callback = Engine::SceneObject::Find("__SDKCallback");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->parent(), Engine::SceneObject::Find("__SDKMgr"));
    // The static pointer must be the very component on the callback object, not a second instance.
    // The maker's bridge is not made by Initilize, so its pointer stays null.
    EXPECT_EQ(SDKMgr::Halvo, callback->GetComponent<HALVOBase>());
    EXPECT_EQ(SDKMgr::Morva, nullptr);
    // The publisher SDK finished its start-up with its object: one consent line, whatever the
    // log switch says.
    EXPECT_EQ(log.Texts(LogType::Info), std::vector<std::string>{"[Brindle] Init AdConsent:True AnalyticsConsentFalse"});
}

TEST_F(SDKTest, WithoutTheSDKTemplateThereIsAnErrorLineAndTheBridgesStillWork)
{
    auto empty = std::filesystem::temp_directory_path() / "zarn-sdk-no-resources";
    std::filesystem::create_directories(empty);
    // SetUp has already chosen the build's resources, so this second reset swaps in the empty
    // folder before Initilize looks for the template.
    Reset(empty.string());
    Engine::LogCapture log;
    SDKMgr::Initilize();
    EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"SDK: no built-in template Prefabs/Brindle"});
    ASSERT_TRUE(SDKMgr::Halvo);
    // The bridge does not hang on the template: the event still reaches the publisher SDK after
    // the error line.
    SDKMgr::Halvo->OnGameStarted(3);
    EXPECT_EQ(Engine::PublisherSDK::I().events().size(), 1u);
    std::filesystem::remove_all(empty);
}

TEST_F(SDKTest, TheSocialSDKStartsOnceAndHearsEveryResume)
{
    auto& social = Engine::SocialSDK::I();
    // Holding the answer back keeps the SDK uninitialised across several calls, which is the only
    // state in which a resume asks again.
    social.HoldInit(true);
    SDKMgr::Initilize();
    EXPECT_EQ(social.initRequests(), 1);   // at wake
    Engine::Runtime::I().Step();           // the host starts; the answer is held back
    // A resume before its answer asks again; a pause sends nothing.
    Engine::Runtime::I().SendPause(false);
    // The resume before this raised the requests from 1 to 2. The pause adds none, and without an
    // answer there is no activation yet.
    Engine::Runtime::I().SendPause(true);
    EXPECT_EQ(social.initRequests(), 2);
    EXPECT_EQ(social.activations(), 0);
    // Both held requests are answered in the next step, which gives the 2 activations. After that
    // a resume activates directly and asks no more: requests stay at 2 and activations go from 2
    // to 3.
    social.HoldInit(false);
    Engine::Runtime::I().Step();
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(social.activations(), 2);   // each completion reports one
    Engine::Runtime::I().SendPause(false);
    Engine::Runtime::I().SendPause(true);
    EXPECT_EQ(social.initRequests(), 2);
    EXPECT_EQ(social.activations(), 3);
}

TEST_F(SDKTest, LevelEventsReachThePublisherSDK)
{
    SDKMgr::Initilize();
    SDKMgr::Halvo->OnGameStarted(12);
    // The arguments are the result, the score and then the level. The level number arrives at the
    // publisher SDK as text, 7 as "7", and the two extra dimensions stay unset.
    SDKMgr::Halvo->OnGameFinished(true, 3.5f, 7);
    const auto& events = Engine::PublisherSDK::I().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].started);
    EXPECT_EQ(events[0].levelName, "12");
    EXPECT_FALSE(events[1].started);
    EXPECT_TRUE(events[1].completed);
    EXPECT_EQ(events[1].score, 3.5f);
    EXPECT_EQ(events[1].levelName, "7");
    EXPECT_FALSE(events[1].dimension2);
    EXPECT_FALSE(events[1].dimension3);
}

TEST_F(SDKTest, TheMakersBridgeLogsAndKeepsItsCallbacks)
{
    auto& host = Engine::SceneObject::Create("MorvaHost");
    auto& morva = host.AddComponent<MORVABase>();
    std::vector<std::string> heard;
    // Makes a callback that notes its tag in front of the text it gets. The tag is captured by
    // value because the parameter is gone once record returns; the list is captured by reference
    // so that all callbacks write to the same one.
    auto record = [&](const char* tag) { return [&heard, tag](std::string text) { heard.push_back(std::string(tag) + text); }; };
    Engine::LogCapture log;
    morva.Init(record("init:"));
    morva.SetShowLog(true);
    morva.Login(record("login:"));
    morva.Logout();
    morva.Exit();
    morva.RealName();
    morva.Pay(R"({"id":1})", record("pay:"));
    morva.SubmitData("{}");
    morva.Share("{}", record("share:"));
    morva.PushAuth();
    morva.AccountBindQuery("{}", record("query:"));
    // A null callback means different things to the two account calls: here the earlier one stays
    // and answers "query:ok" below, while in AccountBind it replaces the earlier one, so "bind:ok"
    // never comes.
    morva.AccountBindQuery("{}", nullptr);     // keeps the earlier callback
    morva.AccountBind("{}", record("bind:"));
    morva.AccountBind("{}", nullptr);          // clears it
    // A line is logged for each call whether or not it brings a callback, so both account calls
    // appear twice. The texts are compared exactly, down to the second space that some of them
    // have after the tag.
    EXPECT_EQ(log.Texts(LogType::Info),
        (std::vector<std::string>{"[SDK] Init", "[SDK] SetShowLog True", "[SDK] Login", "[SDK] Logout", "[SDK] Exit",
            "[SDK] RealName", R"([SDK]  Pay:{"id":1})", "[SDK]  SubmitData:{}", "[SDK]  Share:{}", "[SDK]  PushAuth",
            "[SDK]  AccountBindQuery:{}", "[SDK]  AccountBindQuery:{}", "[SDK]  AccountBind:{}", "[SDK]  AccountBind:{}"}));

    // The native layer answers by name, on the main thread.
    for (const char* receiver : {"onInitCallback", "onLoginCallback", "onPayCallback", "onShareCallback",
             "onAccountBindQueryCallback", "onAccountBindCallback", "onLogoutCallback"})
        Engine::NativeMessages::Send("MorvaHost", receiver, "ok");
    // Send only queues the message; the callbacks run when the frame delivers it.
    EXPECT_TRUE(heard.empty());
    Engine::Runtime::I().Step();
    // Seven messages give five entries: the bind callback was cleared and no logout callback is
    // set yet. Both receivers have to bear an empty callback.
    EXPECT_EQ(heard, (std::vector<std::string>{"init:ok", "login:ok", "pay:ok", "share:ok", "query:ok"}));
    int logouts = 0;
    morva.OnLogoutCallback = [&] { ++logouts; };
    Engine::NativeMessages::Send("MorvaHost", "onLogoutCallback", "");
    // Delivers the queue directly, without running a whole frame.
    Engine::NativeMessages::Deliver();
    EXPECT_EQ(logouts, 1);
}

TEST_F(SDKTest, NativeLogLinesFollowTheLogSwitchExceptErrors)
{
    SDKMgr::Initilize();
    Zarn::CLog::SetIsShowLog(false);
    Engine::LogCapture log;
    // With the switch off, the SDK's info and warning lines are dropped and its error line still
    // comes through. The last two messages have no receiver, one for want of the object and one
    // for want of a method.
    Engine::NativeMessages::Send("__SDKMgr", "SDKToEngineLog", "info");
    Engine::NativeMessages::Send("__SDKMgr", "SDKToEngineLogWarning", "warning");
    Engine::NativeMessages::Send("__SDKMgr", "SDKToEngineLogError", "error");
    Engine::NativeMessages::Send("__Nobody", "SDKToEngineLog", "lost");
    Engine::NativeMessages::Send("__SDKMgr", "NoSuchReceiver", "lost");
    Engine::NativeMessages::Deliver();
    EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"error"});
    // The list is exact: it holds the engine's own two warnings about lost messages, which ignore
    // the switch, and not the SDK's "warning".
    EXPECT_EQ(log.Texts(LogType::Warning),
        (std::vector<std::string>{"Native message SDKToEngineLog: there is no active object __Nobody",
            "Native message NoSuchReceiver: no component of __SDKMgr receives it"}));
    EXPECT_FALSE(log.Contains("info"));
}

TEST_F(SDKTest, TheAnalyticsBridgeAnswersOnlyPlatformAndChannel)
{
    struct Case {
        Engine::RuntimePlatform platform;
        const char* name;
        const char* channel;
    };
    // Only the two phone platforms have names and channels of their own; Linux and WebGL both fall
    // back to "PC" with an empty channel.
    for (Case c : {Case{Engine::RuntimePlatform::Android, "Android", "Google"},
             Case{Engine::RuntimePlatform::IPhonePlayer, "iOS", "Apple"},
             Case{Engine::RuntimePlatform::LinuxPlayer, "PC", ""}, Case{Engine::RuntimePlatform::WebGLPlayer, "PC", ""}}) {
        auto profile = Engine::Device::Profile();
        profile.platform = c.platform;
        Engine::Device::SetProfile(profile);
        SDK::PRLM::PRLMAnalytics analytics;
        EXPECT_EQ(analytics.GetPlatform(), c.name);
        EXPECT_EQ(analytics.GetChannel(), c.channel);
        EXPECT_FALSE(analytics.GetProperties());
        EXPECT_EQ(analytics.GetDistinctId(), "");
    }
}
