// Loads by location through handles: offline from the built-in copy, host from the remote on
// demand; releases, unloads and scenes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <system_error>

#include "ContentFixture.h"
#include "Engine/Packages/AssetBundle.h"
#include "Engine/Device.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Scene/SceneObject.h"

using namespace ContentTest;

namespace {

// The built-in copy must be on disk before this is called. The checks are EXPECT because a gtest
// ASSERT cannot be used in a function that returns a value, so after a failure the package is
// still returned. Making it the default package is what lets the tests load through PackageManager
// without naming one.
std::shared_ptr<AssetPackage> InitOffline(PackageTest& t)
{
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    EXPECT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    EXPECT_TRUE(init->Succeeded()) << init->Error();
    PackageManager::SetDefaultPackage(package);
    return package;
}

} // namespace

TEST_F(PackageTest, OfflineInitFailsWithoutABuiltinCopyAndCanRunAgain)
{
    auto package = PackageManager::CreatePackage("DefaultPackage");
    // Nothing has been built yet, so there is no copy to find. The failure must arrive through the
    // operation, with an error text, and leave the package uninitialised.
    auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    EXPECT_FALSE(init->Succeeded());
    EXPECT_FALSE(init->Error().empty());
    EXPECT_FALSE(package->Initialized());

    // The same package object is used again after the copy appears, so a failed attempt must not
    // leave it stuck. The version comes from the built copy, not from the parameters.
    Build("2.0.0", 1, 10, {}, true);
    init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    ASSERT_TRUE(init->Succeeded()) << init->Error();
    EXPECT_EQ(init->PackageVersion(), "2.0.0");
    EXPECT_EQ(package->GetPackageVersion(), "2.0.0");
    // Once initialised it stays so.
    init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    // A repeated call ends as a failed operation but does not undo the first one.
    EXPECT_FALSE(init->Succeeded());
    EXPECT_TRUE(package->Initialized());
}

TEST_F(PackageTest, HandlesLoadByLocationAndReleaseTheirReference)
{
    Build("1.0.0", 1, 10, {}, true);
    auto package = InitOffline(*this);

    auto a = PackageManager::LoadAssetAsync("Config/Config");
    // Two handles mean two references to one asset. The location without extension and the full
    // path must lead to the same object, and the package must count it once.
    auto b = PackageManager::LoadAssetAsync("Config/Config.txt");   // the asset path names it too
    EXPECT_EQ(a->AssetPath(), "Config/Config.txt");   // known before the load ends
    EXPECT_FALSE(a->isDone());
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return a->isDone() && b->isDone(); }));
    ASSERT_EQ(a->Status(), EOperationStatus::Succeed) << a->LastError();
    EXPECT_EQ(a->GetAsset<TextAsset>()->text, "config of 1.0.0");
    EXPECT_EQ(a->GetAsset<TextAsset>(), b->GetAsset<TextAsset>());
    // Asking for the wrong asset type gives null and leaves the handle usable.
    EXPECT_FALSE(a->GetAsset<ObjectTemplate>());
    EXPECT_EQ(package->LoadedAssetCount(), 1u);

    // Release gives back only this handle's reference. The unload that follows is a request that
    // does nothing while another handle holds the asset; once b is released too, the asset goes
    // and its bundle with it.
    a->Release();
    package->TryUnloadUnusedAsset("Config/Config");
    EXPECT_EQ(package->LoadedAssetCount(), 1u);   // b still holds it
    b->Release();
    package->TryUnloadUnusedAsset("Config/Config");
    EXPECT_EQ(package->LoadedAssetCount(), 0u);
    EXPECT_EQ(package->LoadedBundleCount(), 0u);

    auto t = PackageManager::LoadAssetAsync("UI/UIRoot");
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return t->isDone(); }));
    auto tmpl = t->GetAsset<ObjectTemplate>();
    ASSERT_TRUE(tmpl);
    auto& instance = tmpl->Instantiate();
    EXPECT_EQ(instance.name(), "UIRoot");
    EXPECT_TRUE(instance.FindChild("Layer"));
    // The pointer tmpl is still in scope when the count drops to 0, so what keeps an asset loaded
    // in the package is its handles and not the pointers taken from them.
    t.reset();   // a dropped handle gives its reference back too
    package->UnloadUnusedAssets();
    EXPECT_EQ(package->LoadedAssetCount(), 0u);

    Engine::LogCapture log;
    // An unknown location still gives a handle, so callers need no null check. Its path is empty
    // at once, but the failure shows only after frames have run.
    auto missing = PackageManager::LoadAssetAsync("No/Such");
    EXPECT_EQ(missing->AssetPath(), "");
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return missing->isDone(); }));
    EXPECT_EQ(missing->Status(), EOperationStatus::Failed);
    EXPECT_FALSE(missing->AssetObject());
}

// A bundle on disk is read in the frame that asks for it: a load that an update starts is done
// before the frame's late updates, and so is the load that its completion starts.
TEST_F(PackageTest, LoadsFromDiskCompleteInTheFrameThatStartsThem)
{
    Build("1.0.0", 1, 10, {}, true);
    InitOffline(*this);
    struct Loader final : Engine::Component {
        std::shared_ptr<AssetHandle> first, second;
        // Frame numbers, with -1 for "has not happened yet".
        int started = -1, ended = -1;
        void Update() override
        {
            // Update runs each frame; the handle doubles as the mark that the loads were already
            // started.
            if (first)
                return;
            started = Engine::Runtime::I().frame();
            first = PackageManager::LoadAssetAsync("Config/Config");
            // The second load starts inside the completion of the first, which is the chained case
            // under test. The callback captures this, so the component must outlive the first
            // load.
            first->AddCompleted([this](Engine::AsyncOperation&) { second = PackageManager::LoadAssetAsync("UI/UIRoot"); });
        }
        void LateUpdate() override
        {
            // Keeps the first frame in which the second load is seen done; later frames leave it
            // alone.
            if (ended < 0 && second && second->isDone())
                ended = Engine::Runtime::I().frame();
        }
    };
    auto& loader = Engine::SceneObject::Create("Loader").AddComponent<Loader>();
    Engine::Runtime::I().Step();
    // Needed before the comparison: had Update not run, both numbers would still be -1 and would
    // pass as equal.
    ASSERT_GE(loader.started, 0);
    EXPECT_EQ(loader.ended, loader.started);
    ASSERT_TRUE(loader.first->isDone());
    EXPECT_EQ(loader.first->GetAsset<TextAsset>()->text, "config of 1.0.0");
    EXPECT_TRUE(loader.second->GetAsset<ObjectTemplate>());
}

TEST_F(PackageTest, ScenesLoadSingleOrAdditiveWithProgress)
{
    Build("1.0.0", 1, 10, {}, true);
    InitOffline(*this);
    auto& kept = Engine::SceneObject::Create("Kept");
    Engine::SceneObject::DontDestroyOnLoad(kept);
    // Unlike Kept, this object is not marked to survive, so the single load must remove it.
    Engine::SceneObject::Create("Old");

    auto scene = PackageManager::LoadSceneAsync("Scenes/Battle");
    EXPECT_EQ(scene->AssetPath(), "Scenes/Battle.scene");
    // Starts below any real progress so that the first comparison passes. The condition runs again
    // and again while loading, which turns it into a check that progress does not go back.
    float last = -1;
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] {
        EXPECT_GE(scene->progress(), last);
        last = scene->progress();
        return scene->isDone();
    }));
    ASSERT_EQ(scene->Status(), EOperationStatus::Succeed) << scene->LastError();
    Engine::Runtime::I().Step();
    EXPECT_EQ(Engine::Runtime::I().sceneName(), "Battle");
    EXPECT_TRUE(Engine::SceneObject::Find("Arena"));
    EXPECT_TRUE(Engine::SceneObject::Find("Kept"));
    EXPECT_FALSE(Engine::SceneObject::Find("Old"));

    // Additive mode adds to the present scene, so the Arena of the first load stays and a second
    // one joins it.
    auto additive = PackageManager::LoadSceneAsync("Scenes/Battle", LoadSceneMode::Additive);
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return additive->isDone(); }));
    Engine::Runtime::I().Step();
    EXPECT_TRUE(Engine::SceneObject::Find("Kept"));
    // Find would show only that some Arena exists, so the objects are counted: one from each load
    // makes 2.
    int arenas = 0;
    for (const auto& o : Engine::Runtime::I().Objects())
        arenas += o->name() == "Arena";
    EXPECT_EQ(arenas, 2);
}

// A downloaded scene whose object cannot be made fails its handle with the reason and leaves
// nothing of itself behind; the package goes on loading scenes.
TEST_F(PackageTest, ASceneThatCannotBeMadeFailsItsHandle)
{
    WriteSource(dir / "src", "1.0.0", 1, 10);
    // The order of the objects matters: "Made" is valid and comes first, so the failure of
    // "Unmade" happens when part of the scene could already exist. The file is added between
    // writing the source and building, so that it gets packed.
    WriteFile(dir / "src/Scenes/Broken.scene",
        R"({"name": "Broken", "objects": [{"name": "Made"}, {"name": "Unmade", "components": [{"type": "NoSuchComponent"}]}]})");
    PackageBuildOptions o;
    o.source = dir / "src";
    o.output = dir / "server";
    o.streaming = dir / "streaming";
    ASSERT_TRUE(PackageBuilder::Build(o));
    InitOffline(*this);

    Engine::LogCapture log;
    auto broken = PackageManager::LoadSceneAsync("Scenes/Broken", LoadSceneMode::Additive);
    ASSERT_TRUE(RunFramesUntil(100, [&] { return broken->isDone(); }));
    EXPECT_EQ(broken->Status(), EOperationStatus::Failed);
    // The message must lead to both the scene file and the component type that could not be made.
    // The log carries the same text behind the package's name.
    EXPECT_NE(broken->LastError().find("Scenes/Broken.scene"), std::string::npos) << broken->LastError();
    EXPECT_NE(broken->LastError().find("NoSuchComponent"), std::string::npos) << broken->LastError();
    EXPECT_TRUE(log.Contains("package DefaultPackage: " + broken->LastError()));
    Engine::Runtime::I().Step();
    // Additive loading keeps what was there before, so an object left over from the failed scene
    // would still be found here.
    EXPECT_FALSE(Engine::SceneObject::Find("Made"));
    EXPECT_FALSE(Engine::SceneObject::Find("Unmade"));

    auto battle = PackageManager::LoadSceneAsync("Scenes/Battle");
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return battle->isDone(); }));
    ASSERT_EQ(battle->Status(), EOperationStatus::Succeed) << battle->LastError();
    Engine::Runtime::I().Step();
    EXPECT_EQ(Engine::Runtime::I().sceneName(), "Battle");
    EXPECT_TRUE(Engine::SceneObject::Find("Arena"));
}

TEST_F(PackageTest, HostLoadsFetchWhatIsNotLocal)
{
    // Only the data bundles ship built in; the others come from the server when loaded.
    auto manifest = Build("1.0.0", 2, 1000, {"Data"}, true);
    Serve();
    auto package = UpdateHost();
    PackageManager::SetDefaultPackage(package);
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Data/blob0"));
    // An unknown location also gives false, so false does not prove that the asset exists or is
    // local.
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("No/Such"));
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Config/Config"));
    // The downloader leaves out what is already local: the two data bundles are built in, so the
    // count is the number of bundles less 2.
    EXPECT_EQ(package->CreateResourceDownloader("Main", 10, 3, 10)->TotalDownloadCount(),
        static_cast<int>(manifest.bundles.size()) - 2);

    auto blob = PackageManager::LoadAssetAsync("Data/blob0");
    auto config = PackageManager::LoadAssetAsync("Config/Config");
    // One handle reads a built-in bundle and the other has to fetch its bundle first; both are
    // used in the same way.
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return blob->isDone() && config->isDone(); }));
    EXPECT_EQ(blob->GetAsset<TextAsset>()->text, Bytes(1000, 1));
    ASSERT_TRUE(config->GetAsset<TextAsset>()) << config->LastError();
    EXPECT_EQ(config->GetAsset<TextAsset>()->text, "config of 1.0.0");
    // The same question gave true before the load, so the fetched bundle was kept locally.
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Config/Config"));
}

TEST_F(PackageTest, EditorSimulationPacksTheSourceOnDemand)
{
    // Works on a copy of the current settings, so only the source root changes when it is handed
    // back.
    auto s = PackageManager::settings();
    s.editorSourceRoot = dir / "editor";
    PackageManager::Configure(s);
    // The source lies in a folder with the package's name under the configured root, which is how
    // the build below finds it by name alone.
    WriteSource(dir / "editor/DefaultPackage", "0.1", 1, 10);
    auto path = PackageManager::SimulateBuild(PackageManager::BuildPipelineName, "DefaultPackage").value();
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::EditorSimulate(path));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    ASSERT_TRUE(init->Succeeded()) << init->Error();
    PackageManager::SetDefaultPackage(package);
    auto config = PackageManager::LoadAssetAsync("Config/Config");
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return config->isDone(); }));
    ASSERT_TRUE(config->GetAsset<TextAsset>()) << config->LastError();
    EXPECT_EQ(config->GetAsset<TextAsset>()->text, "config of 0.1");
}

TEST_F(PackageTest, FoldersComeFromTheDeviceUnlessConfigured)
{
    auto profile = Engine::DeviceProfile::ForDataFolder((dir / "device").string());
    // The streaming folder is set by hand because the build below puts its built-in copy there.
    profile.streamingAssetsPath = (dir / "streaming").string();
    Engine::Device::SetProfile(profile);
    // Empty settings clear the configured folders; otherwise they would take precedence over the
    // device's and the test would prove nothing.
    PackageManager::Configure({});
    Build("1.0.0", 1, 10, {}, true);
    auto package = InitOffline(*this);
    EXPECT_EQ(fs::path(package->CacheFolder()), fs::path(profile.persistentDataPath) / "Packages/DefaultPackage/Cache");

    // Without a persistent folder there is no cache: a remote mode refuses to start.
    profile.persistentDataPath.clear();
    Engine::Device::SetProfile(profile);
    // A new package is needed, since the first one is initialised and would refuse a second
    // attempt for that reason instead. The error text is checked to tell the causes apart.
    auto other = PackageManager::CreatePackage("Other");
    auto init = other->InitializeAsync(InitializeParameters::Host(nullptr, nullptr,
        std::make_shared<TestRemote>("http://127.0.0.1:9")));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    EXPECT_FALSE(init->Succeeded());
    EXPECT_NE(init->Error().find("persistent folder"), std::string::npos) << init->Error();
}

TEST_F(PackageTest, AnUnusableCacheFolderFailsTheInitialisation)
{
    // A file where a folder of the sandbox must be: each folder's failure is reported, and the
    // package initialises once the way is clear.
    struct Case {
        const char* package;
        const char* blocked;   // under the persistent folder
        const char* named;     // the folder the error names
    };
    // In the first case the parent folder is blocked, and the error names Cache, the folder being
    // created under it. In the third, Cache can be made, so the error moves on to Manifests. Each
    // case has its own package, which keeps one blocked folder from affecting the next.
    const Case cases[] = {
        {"Whole", "Packages/Whole", "Packages/Whole/Cache"},
        {"Cache", "Packages/Cache/Cache", "Packages/Cache/Cache"},
        {"Manifests", "Packages/Manifests/Manifests", "Packages/Manifests/Manifests"},
    };
    auto persistent = dir / "persistent";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        WriteFile(persistent / c.blocked, "in the way");
        auto package = PackageManager::CreatePackage(c.package);
        auto host = InitializeParameters::Host(nullptr, nullptr, std::make_shared<TestRemote>("http://127.0.0.1:9"));
        auto init = package->InitializeAsync(host);
        ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
        EXPECT_FALSE(init->Succeeded());
        EXPECT_FALSE(package->Initialized());
        // The whole message is compared, including the system's text for not_a_directory, which is
        // taken from the standard library because its wording differs between platforms.
        EXPECT_EQ(init->Error(), fmt::format("package {}: cannot create the package folder {}: {}", c.package,
            (persistent / c.named).string(), std::make_error_code(std::errc::not_a_directory).message()));

        fs::remove(persistent / c.blocked);
        // The same package and the same parameters are used again, so only the removed file can
        // explain the success. No server is started here, so this initialisation does not need
        // one.
        init = package->InitializeAsync(host);
        ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
        EXPECT_TRUE(init->Succeeded()) << init->Error();
        EXPECT_TRUE(fs::is_directory(package->CacheFolder()));
    }
}

TEST_F(PackageTest, ABundleLoadingServiceGetsNameLoadPathAndCrc)
{
    // Loads as the start-up's offset service does: skip the bundle name's length in UTF-16 units.
    struct Recorder final : IBundleLoadService {
        std::vector<BundleFileInfo> seen;
        std::shared_ptr<Engine::AssetBundle> LoadAssetBundle(const BundleFileInfo& info,
            std::shared_ptr<std::istream>& stream) override
        {
            // No stream is handed back, as the bundle is opened straight from its path.
            stream = nullptr;
            seen.push_back(info);
            return Engine::AssetBundle::LoadFromFile(info.FileLoadPath, info.FileLoadCRC,
                BundleFormat::LeadingByteCount(info.BundleName));
        }
        std::shared_ptr<Engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const BundleFileInfo& info,
            std::shared_ptr<std::istream>& stream) override
        {
            stream = nullptr;
            seen.push_back(info);
            // The offset is derived from the bundle's name, not stored: a name of 10 ASCII
            // characters means 10 bytes to skip. Both load methods must use the same rule as the
            // packer.
            return Engine::AssetBundle::LoadFromFileAsync(info.FileLoadPath, info.FileLoadCRC,
                BundleFormat::LeadingByteCount(info.BundleName));
        }
    };
    auto manifest = Build("1.0.0", 1, 10, {}, true);
    auto recorder = std::make_shared<Recorder>();
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::Offline(recorder));
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return init->isDone(); }));
    // Loads through the package itself, since no default package is set in this test.
    auto config = package->LoadAssetAsync("Config/Config");
    ASSERT_TRUE(RunFramesUntil(LoadFrames, [&] { return config->isDone(); }));
    ASSERT_TRUE(config->GetAsset<TextAsset>()) << config->LastError();
    // Both load methods record into the same list, so one entry means that the service was asked
    // once, whichever way the package took.
    ASSERT_EQ(recorder->seen.size(), 1u);
    const auto& bundle = manifest.bundles[manifest.FindAsset("Config/Config")->bundle];
    EXPECT_EQ(recorder->seen[0].BundleName, bundle.name);
    EXPECT_EQ(recorder->seen[0].FileLoadCRC, bundle.crc);
    // The service is given the logical bundle name, but the path ends in the file name from the
    // manifest. Comparing as paths ignores differences in separators.
    EXPECT_EQ(fs::path(recorder->seen[0].FileLoadPath), fs::path(package->BuiltinFolder()) / bundle.fileName);
}

TEST_F(PackageTest, CustomOperationsStartOnceAndUpdateEveryFrameUntilTheyEnd)
{
    struct Steps final : CustomPackageOperation {
        int starts = 0, updates = 0, aborts = 0;
        void OnStart() override { ++starts; }
        void OnUpdate() override
        {
            // The test is for exactly 3, so an operation whose counter starts at 3 goes to 4 on
            // its first update and never succeeds. The endless case below is made that way.
            if (++updates == 3)
                SetStatus(EOperationStatus::Succeed);
        }
        void OnAbort() override { ++aborts; }
    };
    auto done = std::make_shared<Steps>();
    PackageManager::StartOperation(done);
    PackageManager::StartOperation(done);   // a started operation is not started again
    // The status changes as soon as the operation is handed over, while OnStart waits for a frame.
    EXPECT_EQ(done->Status(), EOperationStatus::Processing);
    EXPECT_EQ(done->starts, 0);   // it begins in the next frame
    // Five frames are more than the three it needs, so a count of 3 shows that updates stop once
    // it has ended.
    for (int i = 0; i < 5; ++i)
        Engine::Runtime::I().Step();
    EXPECT_EQ(done->starts, 1);
    EXPECT_EQ(done->updates, 3);
    EXPECT_TRUE(done->isDone());
    EXPECT_TRUE(done->Succeeded());

    // One that never ends is aborted once when the package manager goes.
    auto endless = std::make_shared<Steps>();
    endless->updates = 3;
    PackageManager::StartOperation(endless);
    // One frame lets the operation begin, so that Destroy meets it while it is running.
    Engine::Runtime::I().Step();
    PackageManager::Destroy();
    EXPECT_EQ(endless->aborts, 1);
    // An abort does not count as an end: the handler ran, yet the operation is not done. The one
    // that had already succeeded gets no abort.
    EXPECT_FALSE(endless->isDone());
    EXPECT_EQ(done->aborts, 0);
}
