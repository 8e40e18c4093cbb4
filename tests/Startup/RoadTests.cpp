// The entry component and the whole start-up road against a real server on 127.0.0.1: the
// steps in order and the game's Start once, a second launch from the cache, the calls the game
// gets only once started, shutdown in order, a configuration that is no database, a build
// without its profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/UI/Text.h"
#include "RoadFixture.h"
#include "Zarn_MainLibrary/Library/Manager/MainThread/MainThreadMgr.h"
#include "tests/support/SampleGame.h"

namespace StartupTest {
namespace {

// The setup steps as the fixture's callback records them, cast to int, for a start that runs to
// its end. The test with the broken configuration expects the same list without the closing 6.
const std::vector<int> AllSteps = {2, 3, 4, 5, 6};

// Reads a label of the game's home screen from the live UI tree. With the screen missing it
// returns a placeholder, so a comparison fails with a readable text instead of a null dereference.
// The label itself must name a child that carries a Text.
std::string HomeText(const char* label)
{
    auto home = Zarn::UIMgr::I->UIRoot->gameObject().FindChild("UIMain/UIHome");
    if (!home)
        return "(no home screen)";
    return home->FindChild(label)->GetComponent<Engine::UI::Text>()->text();
}

// Two launches on one phone against one server. The first has to download, the second has to run
// the same steps without asking for a bundle. ServeSample comes before LaunchApp because the
// launch takes the server's address.
TEST_F(RoadTest, TheRoadRunsItsStepsInOrderAndStartsTheGameOnceThenASecondLaunchDownloadsNothing)
{
    ServeSample();
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    EXPECT_EQ(steps, AllSteps);
    // Lines counts entries whose whole text is equal, so a longer line that merely begins this way
    // does not add to the count.
    EXPECT_EQ(Lines("[ZarnHot] Start"), 1u);
    EXPECT_EQ(Lines("<color=#FF8000>[SYS:]启用版本检测:True   反射调用未绑定方法:True HTTPServer:" + server->url() +
                    "/</color>"),
        1u);
    // The server outlives Relaunch and its request counts keep adding up, so this sum is the
    // baseline for the second launch: 4 now and 4 at the end would mean no new request.
    const int downloaded = BundleRequests();
    // Without this check the comparison after the second launch would also hold if bundles were
    // never requested, 0 against 0.
    EXPECT_GT(downloaded, 0);
    // The game mapped its table and opened its screen; the start-up screen is still beneath it,
    // and the game closes it: the bar fills, the screen fades and leaves the canvas.
    ASSERT_TRUE(Until([&] { return log->Contains("[ZarnHot] UIHome open"); }));
    EXPECT_NE(HomeText("txtHeroes").find("2 Bree: Archer of the north, 3 skills, 1 upgrades"), std::string::npos);
    auto screen = Player::StartupScreen::Read();
    EXPECT_TRUE(screen.shown);
    EXPECT_EQ(screen.title, VerCheckLang::InitRes());
    EXPECT_EQ(screen.version, "1.0.0");
    EXPECT_FALSE(screen.dialog);
    // The peak is gathered inside the wait because the bar can be read only while frames pass; one
    // reading after the screen has gone could miss the moment it was full.
    float fullest = 0;
    ASSERT_TRUE(Until([&] {
        auto now = Player::StartupScreen::Read();
        fullest = std::max(fullest, now.progress);
        return !now.shown;
    })) << Logged();
    EXPECT_EQ(fullest, 1.0f);
    EXPECT_EQ(Lines("[ZarnHot] VersionCheckUI closed"), 1u);
    EXPECT_FALSE(Zarn::VersionCheckMgr::I) << "closing disposes the start-up check manager";
    // Every frame reaches the game's Update.
    const int frames = GameFrames();
    // The count is read just before these frames and nothing else steps in between, so the
    // difference is exact: 120 before must give 123 after.
    TestSupport::RunFrames(3);
    EXPECT_EQ(GameFrames(), frames + 3);

    // Relaunch empties the recorded steps and the log, so the step list and the single Start line
    // below belong to the second process alone.
    Relaunch();
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    EXPECT_EQ(steps, AllSteps);
    EXPECT_EQ(Lines("[ZarnHot] Start"), 1u);
    EXPECT_EQ(BundleRequests(), downloaded) << "the second launch starts from the cache";
}

// Uses the time between the start-up screen appearing and the game's start: events sent then must
// leave no trace in the game's log, while the same events sent afterwards must each arrive.
TEST_F(RoadTest, FocusQuitAndTheBackKeyReachTheGameOnlyOnceItHasStarted)
{
    ServeSample();
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Player::StartupScreen::Read().shown; }));
    ASSERT_FALSE(Started());
    Engine::Runtime::I().SendFocus(false);
    Engine::Runtime::I().SendFocus(true);
    // BackKey steps two frames, in which the road could reach its end; the assertion that follows
    // rules that out.
    BackKey();
    ASSERT_FALSE(Started()) << "the calls above came too late to test anything";
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    // A call that had been held back until the start would be delivered in these frames and show
    // in the log.
    TestSupport::RunFrames(3);
    EXPECT_FALSE(log->Contains("[ZarnHot] OnApplicationFocus"));
    EXPECT_FALSE(log->Contains("[ZarnHot] OnExitGame")) << "nothing is queued or replayed";

    Engine::Runtime::I().SendFocus(false);
    Engine::Runtime::I().SendFocus(true);
    // Collecting the lines in log order checks number and order in one comparison. No frame is
    // stepped after SendFocus, so the calls must reach the game within SendFocus itself.
    std::vector<std::string> focus;
    for (const auto& e : log->Entries())
        if (e.text.starts_with("[ZarnHot] OnApplicationFocus"))
            focus.push_back(e.text);
    EXPECT_EQ(focus, (std::vector<std::string>{"[ZarnHot] OnApplicationFocus False", "[ZarnHot] OnApplicationFocus True"}));
    // The game quits on the back key; the quit reaches it too.
    BackKey();
    EXPECT_EQ(Lines("[ZarnHot] OnExitGame"), 1u);
    EXPECT_TRUE(Engine::Runtime::I().quitting());
    EXPECT_EQ(Lines("[ZarnHot] OnApplicationQuit"), 1u);

    // A quit during start-up reaches nobody.
    Relaunch();
    // A new process is needed here: the last one is already quitting, and its OnApplicationQuit
    // line would spoil the count of zero below.
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Player::StartupScreen::Read().shown; }));
    Engine::Runtime::I().Quit();
    // The road goes on to its end although a quit was requested, so the zero below is that of a
    // game which did start and still was not told.
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    EXPECT_EQ(Lines("[ZarnHot] OnApplicationQuit"), 0u);
}

// Managers that note their disposal, placed on the shared object before the registry makes
// its managers there (Create takes the component of the class that is already there).
std::vector<std::string> disposed;

// Stands in for a manager by deriving from it: the disposal is written down and then passed on, so
// the real manager still does its work and the shutdown under test stays the real one.
template <class Base>
struct Noting : Base {
    void Dispose() override
    {
        // Noted before the base runs, so the list shows the order in which disposals begin, even
        // if one were to set off another.
        disposed.push_back(Name());
        Base::Dispose();
    }
    // Declared without a general definition: a further manager wrapped in Noting needs its own
    // specialization, or the program does not build. The specializations must stand ahead of the
    // test that uses them.
    static std::string Name();
};
template <> std::string Noting<Zarn::AssetbundleMgr>::Name() { return "Assetbundle"; }
template <> std::string Noting<Zarn::UIMgr>::Name() { return "UI"; }
template <> std::string Noting<Zarn::ILRMgr>::Name() { return "ILR"; }
template <> std::string Noting<Zarn::VersionCheckMgr>::Name() { return "VersionCheck"; }
template <> std::string Noting<Zarn::SqliteMgr>::Name() { return "Sqlite"; }

// A root task that notes when the task manager stops it.
struct StopNote {
    // The destructor is the signal: destroying a suspended coroutine destroys its locals, so the
    // entry appears when the task's frame is torn down.
    ~StopNote() { disposed.push_back("StopAll"); }
};
// Has no end of its own: it waits for the next frame again and again, so the note lives until
// someone stops the task.
Zarn::Tasks::CTask<> UntilStopped()
{
    StopNote note;
    for (;;)
        co_await Zarn::Tasks::RoutineBase::WaitForNextFrame();
}

// First destroys the entry component while its managers live and checks the order of disposal,
// then destroys the managers first and checks that the entry component copes without them.
TEST_F(RoadTest, ShutdownDisposesInOrderAndNeverTouchesAManagerAlreadyGone)
{
    using ZarnApp::Mgr;
    ServeSample();
    // The list is a global of this file, so whatever was noted earlier has to go first.
    disposed.clear();
    // The holder must bear the managers' object name and exist before LaunchApp, or the registry
    // would make plain managers that note nothing.
    auto& holder = Engine::SceneObject::Create(Zarn::AssetbundleMgr::ManagerObjectName);
    Engine::SceneObject::DontDestroyOnLoad(holder);
    holder.AddComponent<Noting<Zarn::AssetbundleMgr>>();
    holder.AddComponent<Noting<Zarn::UIMgr>>();
    holder.AddComponent<Noting<Zarn::ILRMgr>>();
    holder.AddComponent<Noting<Zarn::VersionCheckMgr>>();
    holder.AddComponent<Noting<Zarn::SqliteMgr>>();
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    // The task manager has no Noting wrapper; this endless task stands in for it in the list as
    // "StopAll".
    Zarn::Tasks::CTaskExtension::Run(UntilStopped());

    // Follows the start without further frames: the game soon closes the start-up screen, which
    // also disposes the version check manager and could put "VersionCheck" at the head of the
    // list.
    Engine::SceneObject::Destroy(&entry->gameObject());
    Engine::Runtime::I().Step();
    // The components were added with Sqlite last, yet it is expected second, so the order cannot
    // come from the holder's component order.
    EXPECT_EQ(disposed, (std::vector<std::string>{"Assetbundle", "Sqlite", "UI", "ILR", "VersionCheck", "StopAll"}));
    EXPECT_TRUE(Mgr::Assetbundle && Mgr::UI && Mgr::ILR && Mgr::VersionCheck && Mgr::Task && Mgr::Sqlite &&
                Mgr::MainThread)
        << "the registry keeps all seven";
    EXPECT_FALSE(Zarn::AssetbundleMgr::I || Zarn::UIMgr::I || Zarn::ILRMgr::I || Zarn::VersionCheckMgr::I);
    EXPECT_FALSE(Mgr::Sqlite->Connection());
    EXPECT_TRUE(Zarn::MainThreadMgr::I) << "the main-thread queue is not disposed";

    // The shared object goes first: the registry's handles read empty, and the entry
    // component's disposal skips every manager.
    Relaunch();
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Started(); })) << Logged();
    disposed.clear();
    // Immediate destruction, so the handles can be checked on the next line without stepping a
    // frame.
    Engine::SceneObject::DestroyImmediate(Engine::SceneObject::Find(Zarn::AssetbundleMgr::ManagerObjectName).get());
    EXPECT_FALSE(Mgr::Assetbundle || Mgr::UI || Mgr::ILR || Mgr::VersionCheck || Mgr::Task || Mgr::Sqlite ||
                 Mgr::MainThread);
    Engine::SceneObject::DestroyImmediate(&entry->gameObject());
    EXPECT_TRUE(disposed.empty()) << ::testing::PrintToString(disposed);
    // Relaunch cleared the log, so this covers the second launch and both destructions.
    EXPECT_EQ(log->Count(Engine::LogType::Exception), 0u) << Logged();
}

// Only the configuration's content is wrong; package, server and version reply are ordinary, so
// the road gets as far as step 5 before it stops.
TEST_F(RoadTest, AConfigurationThatIsNoDatabaseStopsStartUpBehindADialogThatQuits)
{
    Build("1.0.0", false, 1, TestSupport::PackedConfig("these tables are not a database").data);
    Serve();
    SetReply(Reply());
    LaunchApp();
    ASSERT_TRUE(Until([&] { return Player::StartupScreen::Read().dialog.has_value(); })) << Logged();
    auto dialog = Player::StartupScreen::Read().dialog;
    // The dialog is read again because the wait gives back no value, and it must be present before
    // the lines below look into it.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->content.starts_with(VerCheckLang::ConfigInit_Error())) << dialog->content;
    EXPECT_EQ(dialog->buttons.size(), 1u);
    // At 0.02 s a frame this is 2 s of game time in which the road could wrongly move on behind
    // the dialog.
    TestSupport::RunFrames(100);
    EXPECT_FALSE(Started());
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_FALSE(log->Contains("[ZarnHot] Start"));
    // Returns once the dialog has closed and its callback has run, so the quit request can be
    // counted right away.
    PressConfirm();
    EXPECT_EQ(Engine::Device::quitRequests(), 1);
}

// Starts from a copy of the built-in resources that lacks one file and expects a logged message,
// the initial settings and a start that goes on until it needs a server.
TEST_F(RoadTest, ABuildWithoutItsProfileSaysSoAndStartsWithTheInitialSettings)
{
    // The built-in resources of the build, but the profile.
    auto resources = dir / "resources";
    fs::copy(ZARN_BINARY_DIR "/Resources", resources, fs::copy_options::recursive);
    // remove returns false when there was no such file, so a renamed asset fails here instead of
    // leaving the test with a complete build.
    ASSERT_TRUE(fs::remove(resources / "GameSettingManager.asset.json"));
    auto profile = Engine::Device::Profile();
    profile.resourcesFolder = resources.string();
    Engine::Device::SetProfile(profile);
    ServeSample();
    // Must come after ServeSample: Serve writes the server's address into the settings, and the
    // empty address expected below depends on that being wiped again.
    Zarn::Settings::ResetForTests();   // as a new process has them

    // LaunchApp is passed over on purpose, as it would select the test's server.
    entry = Player::LoadFirstScene().value();
    EXPECT_TRUE(log->Contains("The configuration asset 'GameSettingManager' is not among the built-in resources"));
    EXPECT_EQ(Lines("<color=#FF8000>[SYS:]启用版本检测:True   反射调用未绑定方法:True HTTPServer:</color>"), 1u);
    EXPECT_TRUE(Engine::SceneObject::Find(SDKMgr::HostName)) << "the wake went on to the SDK bridges";
    // No server address: the version request cannot be made, and its dialog offers the retry.
    ASSERT_TRUE(Until([&] { return Player::StartupScreen::Read().dialog.has_value(); })) << Logged();
    EXPECT_TRUE(Player::StartupScreen::Read().dialog->content.starts_with(VerCheckLang::Request_Version_Error()))
        << Player::StartupScreen::Read().dialog->content;
}

// Runs without a fixture, on a device profile set by hand, and compares the text line by line.
TEST(EntryComponent, TheSystemInformationHasThirteenLinesOfTheDevice)
{
    auto profile = Engine::DeviceProfile::ForDataFolder("/data/app");
    profile.streamingAssetsPath = "/app/streaming";
    profile.internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    profile.systemLanguage = Engine::SystemLanguage::ChineseSimplified;
    Engine::Device::SetProfile(profile);
    const std::string text = ZarnApp::Main::LogSys();
    // The device is global, so it is put back as soon as the text is made, ahead of the first
    // assertion that could leave the test early.
    Engine::Device::ResetForTests();
    std::vector<std::string> lines;
    // Takes what stands before each line break and drops what follows the last one: "a\r\nb\r\n"
    // breaks at 1 and 4 and gives two lines. The check that the text ends with a break covers the
    // dropped rest.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // Has to be an ASSERT, since the lines below index the list and skip its first two entries.
    ASSERT_EQ(lines.size(), 13u) << text;
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_EQ(lines[0], "系统信息: ");
    // The current time differs from run to run, so only the part before it is compared.
    EXPECT_TRUE(lines[1].starts_with("Zarn Engine版本:1.0.0 当前时间:")) << lines[1];
    // Eleven entries, which with the two lines checked above make the thirteen.
    const std::vector<std::string> rest = {"<b>Platform:</b>Android", "<b>StreamingAssetsPath:</b>/app/streaming",
        "<b>PersistentDataPath:</b>" + profile.persistentDataPath, "<b>TemporaryCachePath:</b>" + profile.temporaryCachePath,
        "<b>DeviceModel:</b>Zarn Virtual Phone", "<b>SystemMemorySize:</b>4096", "<b>BundleIdentifier:</b>com.zarn.game",
        "<b>Version:</b>1.0.0", "<b>InternetReachability:</b>ReachableViaCarrierDataNetwork",
        "<b>SystemLanguage:</b>ChineseSimplified", "<b>DeviceLanguage:</b>ChineseSimplified"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), rest);
}

} // namespace
} // namespace StartupTest
