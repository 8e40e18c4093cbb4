// Asset access: one record per location, counted and delayed releases at the 10-second
// checks, prefab and scene loads.
#include <gtest/gtest.h>

#include "Engine/Services.h"
#include "ContentFixture.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Json/JsonMapper.h"
#include "Engine/Core/Time.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"

using namespace ContentTest;
using Zarn::AssetbundleMgr;
using Zarn::Tasks::CTask;
using Zarn::Tasks::CTaskExtension;

namespace {

// A widget that a template from content carries, with a field the template sets.
struct Badge : Engine::Component {
    // Filled from the "fields" object of the prefab: the Layer child of UI/UIRoot sets it to
    // "layer".
    std::string text;
    ZARN_JSON_READ_FIELDS(Badge, text)
};
// The string has to equal the "type" written in the prefab JSON, since that is how the component
// is found for it.
ZARN_REGISTER_COMPONENT(Badge, "Badge");

// The location and the result slot are taken by value, so the coroutine keeps its own copies and
// its own share of the slot after the caller's arguments are gone.
CTask<> LoadText(std::string location, std::shared_ptr<std::shared_ptr<TextAsset>> out)
{
    *out = co_await AssetbundleMgr::I->LoadAsset<TextAsset>(location);
}

// A failed load also leaves a null reference in the slot, so a separate flag tells "finished with
// nothing" from "still running".
CTask<> LoadPrefab(std::string location, std::shared_ptr<Engine::Ref<Engine::SceneObject>> out,
    std::shared_ptr<bool> done)
{
    *out = co_await AssetbundleMgr::I->LoadPrefab(location);
    *done = true;
}

CTask<> LoadScene(std::string location, std::function<void(float)> progress, std::shared_ptr<bool> done)
{
    co_await AssetbundleMgr::I->LoadScene(location, false, progress);
    *done = true;
}

// Time stands still here unless a test sets a step: loads may take as many frames as they need
// without a check coming between, and a test then moves the clock on purpose.
class AssetbundleMgrTest : public PackageTest {
protected:
    void SetUp() override
    {
        // The base restarts the services, so it runs before the clock and the managers are put in
        // place.
        PackageTest::SetUp();
        clock = std::make_shared<Engine::FixedStepClock>(0);
        Engine::Time::SetClock(clock);
        Zarn::CTaskMgr::Create();
        mgr = &AssetbundleMgr::Create();
    }

    void TearDown() override
    {
        PackageTest::TearDown();
    }

    void InitPackage(const std::string& version = "1.0.0")
    {
        // One blob of 10 bytes keeps the package small; the last argument also writes the built-in
        // copy to the streaming folder, which lets the offline mode work without a server.
        Build(version, 1, 10, {}, true);
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
        ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
        ASSERT_TRUE(init->Succeeded()) << init->Error();
        mgr->Initialize();
        // The clock's first frame, which moves no time: the checks below count from the next.
        Engine::Runtime::I().Step();
    }

    std::shared_ptr<TextAsset> Load(const std::string& location)
    {
        auto out = std::make_shared<std::shared_ptr<TextAsset>>();
        CTaskExtension::Run(LoadText(location, out));
        // Looked up straight after Run, so this relies on the load recording its handle in the
        // task's first step, before a frame has passed.
        auto* data = mgr->GetAssetHandleData(location);
        size_t handles = data ? data->AssetHandles.size() : 0;
        // The newest handle is at the back. With no record the count is 0, which keeps the null
        // pointer from being followed; the wait then runs out and the expectation fails.
        EXPECT_TRUE(RunFramesUntil(5000, [&] { return handles > 0 && data->AssetHandles.back()->isDone(); }));
        Engine::Runtime::I().Step();   // the awaiting task resumes
        return *out;
    }

    // Frames of 11 s: every frame runs exactly one check.
    void Checks(int n)
    {
        // Each such frame adds 11 s and its check takes 10, so 1 s is carried over: seven checks
        // leave 7 s. Keep a test's total below ten, or the carry alone could set off a check in a
        // frame of no time.
        clock->SetStep(11);
        for (int i = 0; i < n; ++i)
            Engine::Runtime::I().Step();
        // Back to no time, so the frames of a later Load do not count down a pending release.
        clock->SetStep(0);
    }

    std::shared_ptr<Engine::FixedStepClock> clock;
    AssetbundleMgr* mgr = nullptr;
};

} // namespace

TEST_F(AssetbundleMgrTest, InitializeTakesTheDefaultPackageAndTheMiddleOfItsVersion)
{
    // Text without a bar is taken whole, "x|y|z" gives its second part, and "x|" gives an empty
    // one. The first entry names the pair type for the others.
    for (auto [version, expected] : {std::pair{"1.0.0", "1.0.0"}, {"x|y|z", "y"}, {"x|", ""}}) {
        SCOPED_TRACE(version);
        // Each version gets fresh services and a fresh folder. Tearing down first keeps the calls
        // paired with those the test framework makes around the test.
        TearDown();
        SetUp();
        InitPackage(version);
        EXPECT_EQ(mgr->defaultPackage(), PackageManager::DefaultPackage());
        EXPECT_EQ(mgr->DefaultPackageVersion, expected);
    }
}

TEST_F(AssetbundleMgrTest, ReleasesComeAtTheCheckThatEndsTheDelay)
{
    InitPackage();
    struct Case {
        int delay;
        int checks;   // the release comes at this check after the call
    };
    // Every check takes 10 off the delay and releases once nothing is left: 25 goes to 15, 5, then
    // below zero at the third check, while 11 still has 1 left after the first.
    for (Case c : {Case{0, 1}, Case{10, 1}, Case{11, 2}, Case{25, 3}}) {
        SCOPED_TRACE(c.delay);
        ASSERT_TRUE(Load("Config/Config"));
        auto* data = mgr->GetAssetHandleData("Config/Config");
        ASSERT_EQ(data->AssetHandles.size(), 1u);
        auto handle = data->AssetHandles.front();
        mgr->UnloadAssetBundle("Config/Config", c.delay);
        Checks(c.checks - 1);
        EXPECT_TRUE(handle->IsValid());
        EXPECT_EQ(data->NeedUnloadCount, 1);
        Checks(1);
        EXPECT_FALSE(handle->IsValid());
        EXPECT_EQ(data->NeedUnloadCount, 0);
        EXPECT_TRUE(data->AssetHandles.empty());
        EXPECT_EQ(mgr->defaultPackage()->LoadedAssetCount(), 0u);   // and the location unloaded
    }
}

TEST_F(AssetbundleMgrTest, OldestHandlesGoFirstAndCountsAreClamped)
{
    InitPackage();
    // Two loads of one location add two handles to the same record, oldest first.
    Load("Config/Config");
    Load("Config/Config");
    auto* data = mgr->GetAssetHandleData("Config/Config");
    ASSERT_EQ(data->AssetHandles.size(), 2u);
    auto older = data->AssetHandles[0], newer = data->AssetHandles[1];
    mgr->UnloadAssetBundle("Config/Config");
    Checks(1);
    EXPECT_FALSE(older->IsValid());
    EXPECT_TRUE(newer->IsValid());
    EXPECT_EQ(mgr->defaultPackage()->LoadedAssetCount(), 1u);   // the newer handle still holds it

    // A later, shorter delay never shortens a running countdown; counts add up and are cut.
    Load("Config/Config");
    // The record again holds two handles, the newer one from above and this load's. Two calls of
    // one release each make the count 2, and the delay stays at the longer 20.
    mgr->UnloadAssetBundle("Config/Config", 20);
    mgr->UnloadAssetBundle("Config/Config", 5);
    EXPECT_EQ(data->UnloadLeftTime, 20);
    EXPECT_EQ(data->NeedUnloadCount, 2);
    Engine::LogCapture log;
    // 2 already pending plus 3 asked for makes 5, the number in the log message, which is cut to
    // the 2 handles held.
    mgr->UnloadAssetBundle("Config/Config", 0, 3);
    EXPECT_EQ(data->NeedUnloadCount, 2);
    EXPECT_TRUE(log.Contains("需要卸载的资源数5大于引用数2:Config/Config 强制改成最大值")) << log.Texts(Engine::LogType::Info)[0];
    // 20 goes to 10, then 0, and both pending releases happen at that second check.
    Checks(2);
    EXPECT_TRUE(data->AssetHandles.empty());

    log.Clear();
    // An unknown location is only logged and gets no record, unlike a load that failed, which does
    // leave one.
    mgr->UnloadAssetBundle("Never/Loaded");
    EXPECT_TRUE(log.Contains("没找到加载的资源:Never/Loaded"));
    EXPECT_EQ(mgr->GetAssetHandleData("Never/Loaded"), nullptr);
}

TEST_F(AssetbundleMgrTest, ChecksFollowScaledFrameTime)
{
    InitPackage();
    mgr->unloadChecktime = 0;
    // A frame runs at most one check however long it is: 35 less 10 leaves 25, and the following
    // frames of no time work that off as 15 and then 5.
    clock->SetStep(35);
    Engine::Runtime::I().Step();
    EXPECT_FLOAT_EQ(mgr->unloadChecktime, 25);   // one check, the rest carried
    clock->SetStep(0);
    Engine::Runtime::I().Step();
    EXPECT_FLOAT_EQ(mgr->unloadChecktime, 15);
    Engine::Runtime::I().Step();
    EXPECT_FLOAT_EQ(mgr->unloadChecktime, 5);

    Load("Config/Config");
    auto handle = mgr->GetAssetHandleData("Config/Config")->AssetHandles.front();
    mgr->UnloadAssetBundle("Config/Config");
    // At scale 0 the five frames add nothing to the 5 s carried. Back at scale 1, one frame makes
    // it 16, enough for a check.
    Engine::Time::setTimeScale(0);
    Checks(5);
    EXPECT_TRUE(handle->IsValid());
    Engine::Time::setTimeScale(1);
    Checks(1);
    EXPECT_FALSE(handle->IsValid());
}

TEST_F(AssetbundleMgrTest, BeforeInitializeReleasesStillGiveHandlesBack)
{
    // Loads made before Initialize (the default package set by the package manager alone).
    Build("1.0.0", 1, 10, {}, true);
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    PackageManager::SetDefaultPackage(package);
    ASSERT_TRUE(Load("Config/Config"));
    auto handle = mgr->GetAssetHandleData("Config/Config")->AssetHandles.front();
    mgr->UnloadAssetBundle("Config/Config");
    // Without Initialize the manager still has to answer this query with false, and the next call
    // has to return without disturbing the pending release.
    EXPECT_FALSE(mgr->IsNeedDownloadFromRemote("Config/Config"));
    mgr->UnloadUnusedAssets();
    Checks(1);
    EXPECT_FALSE(handle->IsValid());
    EXPECT_TRUE(mgr->GetAssetHandleData("Config/Config")->AssetHandles.empty());
}

TEST_F(AssetbundleMgrTest, LocationsSharingAnAssetPathEachKeepTheirHandles)
{
    InitPackage();
    // "Config/Config" and its asset path name one asset; unknown locations all have the path "".
    EXPECT_TRUE(Load("Config/Config"));
    EXPECT_TRUE(Load("Config/Config.txt"));
    Engine::LogCapture log;
    EXPECT_FALSE(Load("No/One"));
    EXPECT_FALSE(Load("No/Two"));
    for (const char* location : {"Config/Config", "Config/Config.txt", "No/One", "No/Two"}) {
        SCOPED_TRACE(location);
        ASSERT_TRUE(mgr->GetAssetHandleData(location));
        EXPECT_EQ(mgr->GetAssetHandleData(location)->AssetHandles.size(), 1u);
    }
    // Several records can share a path; the lookup by path gives the one loaded first, here and
    // for the empty path below.
    EXPECT_EQ(mgr->GetAssetHandleDataForAssetPath("Config/Config.txt")->AssetLocation, "Config/Config");
    EXPECT_EQ(mgr->GetAssetHandleDataForAssetPath("")->AssetLocation, "No/One");

    // The second location's handle is given back like any other.
    auto handle = mgr->GetAssetHandleData("No/Two")->AssetHandles.front();
    // The path lookup would lead to "No/One", so the release has to find its record by location.
    mgr->UnloadAssetBundle("No/Two");
    Checks(1);
    EXPECT_FALSE(handle->IsValid());
}

TEST_F(AssetbundleMgrTest, PrefabsInstantiateAndFailedLoadsStillCount)
{
    InitPackage();
    auto instance = std::make_shared<Engine::Ref<Engine::SceneObject>>();
    auto done = std::make_shared<bool>(false);
    CTaskExtension::Run(LoadPrefab("UI/UIRoot", instance, done));
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return *done; }));
    ASSERT_TRUE(*instance);
    EXPECT_EQ((*instance)->name(), "UIRoot");
    EXPECT_EQ((*instance)->parent(), nullptr);
    // The instance is made whole, components and their fields included.
    auto badge = (*instance)->FindChild("Layer")->GetComponent<Badge>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text, "layer");

    *done = false;
    Engine::LogCapture log;
    CTaskExtension::Run(LoadPrefab("UI/Missing", instance, done));
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return *done; }));
    // The slot still held the UIRoot instance, so this also shows that the failed load overwrote
    // it with null.
    EXPECT_FALSE(*instance);
    auto* data = mgr->GetAssetHandleData("UI/Missing");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->AssetHandles.size(), 1u);
    mgr->UnloadAssetBundle("UI/Missing");
    // The failed load's handle counts as a reference, so the request is not cut to 0.
    EXPECT_EQ(data->NeedUnloadCount, 1);
}

TEST_F(AssetbundleMgrTest, SceneLoadReportsProgressEveryFrameThenOne)
{
    InitPackage();
    std::vector<std::pair<int, float>> calls;
    auto done = std::make_shared<bool>(false);
    // The callback refers to a local vector, so the test waits for the load to finish before it
    // goes on.
    CTaskExtension::Run(LoadScene("Scenes/Battle", [&](float p) { calls.emplace_back(Engine::Time::frameCount(), p); }, done));
    ASSERT_FALSE(calls.empty());   // the first call comes in the task's first step
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return *done; }));
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().second, 1.f);
    for (size_t i = 1; i < calls.size(); ++i) {
        if (i > 1) {   // the first call ran outside the frame loop
            EXPECT_EQ(calls[i].first, calls[i - 1].first + 1);   // then once per frame
        }
        EXPECT_GE(calls[i].second, calls[i - 1].second);
    }
    // Stops one short of the end: 1 is reported once, by the last call, and never as an
    // intermediate value.
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        EXPECT_LT(calls[i].second, 1.f);
    // One more frame is given before the scene name is read; the end of the awaited load is not
    // taken as the moment of the switch.
    Engine::Runtime::I().Step();
    EXPECT_EQ(Engine::Runtime::I().sceneName(), "Battle");
    EXPECT_EQ(mgr->GetAssetHandleData("Scenes/Battle")->AssetHandles.size(), 1u);

    // Without a callback the load is only awaited; its handle is recorded all the same.
    *done = false;
    CTaskExtension::Run(LoadScene("Scenes/Battle", {}, done));
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return *done; }));
    // Loading the same scene again adds a second handle; the first stays until it is released by a
    // call of its own.
    EXPECT_EQ(mgr->GetAssetHandleData("Scenes/Battle")->AssetHandles.size(), 2u);
}
