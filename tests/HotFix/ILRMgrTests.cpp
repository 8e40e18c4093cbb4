// The hot-fix host: the sample game packed, signed, served and loaded from memory; the debug
// switch; images that must not load; calls by name.
#include <gtest/gtest.h>

#include <fstream>

#include "HostFixture.h"
#include "Engine/Modules/TypeRegistry.h"

using namespace HotFixTest;
using Engine::Modules::ModuleError;
using Value = ILRMgr::Value;

namespace {

bool MappedFromMemory(const std::string& module)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/memfd:" + module) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> MetadataLines()
{
    std::vector<std::string> lines;
    for (std::string_view entry : ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList)
        lines.push_back("LoadMetadataForAOTAssembly:" + std::string(entry) + ". mode:SuperSet ret:OK");
    return lines;
}

} // namespace

TEST_F(HostTest, TheSampleGamePackedSignedAndServedLoadsFromMemory)
{
    // zarn-pack packs the sample game's content as the build does: it encrypts and signs the
    // modules and the metadata images beside the UI templates and tables; the content server
    // serves the package, and the update brings it to the device.
    ASSERT_EQ(RunTool({ZARN_PACK_EXE, "--source", ZARN_SOURCE_DIR "/Samples/Content", "--out", (dir / "server").string(),
                  "--config", ZARN_SAMPLE_CONFIG, "--hotfix", ZARN_SAMPLE_IMAGES, "--release", "1"}),
        0);
    Serve();
    auto package = UpdateHost();
    auto downloader = package->CreateResourceDownloader("Main", 4, 1, 10);
    downloader->BeginDownload();
    ASSERT_TRUE(Await(downloader)) << downloader->Error();

    FreshManagers();
    auto run = Load();
    ASSERT_TRUE(run.done) << (run.exceptions.empty() ? "not finished" : run.exceptions[0]) << " after "
                          << ::testing::PrintToString(run.reads);
    EXPECT_EQ(run.reads, ReadOrder(false));
    std::vector<std::string> metadata;
    for (const auto& e : lines)
        if (e.text.starts_with("LoadMetadataForAOTAssembly:"))
            metadata.push_back(e.text);
    EXPECT_EQ(metadata, MetadataLines());
    EXPECT_EQ(CountLines("是否启用调试:否(并且不显示日志)"), 1u);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Reporter_msglog", -1), 0);
    EXPECT_FALSE(Zarn::CLog::IsDebug());
    EXPECT_TRUE(MappedFromMemory("ZarnHot"));
    EXPECT_TRUE(MappedFromMemory("AppHot"));
    EXPECT_TRUE(host->IsLoaded());

    // "Start" ran once, by name; "Update" goes through the bound delegate with the frame time.
    Zarn::CLog::SetIsShowLog(true);
    Engine::LogCapture log;
    host->CallHotFixMainUpdate(0.25f);
    host->CallHotFixMainUpdate(0.5f);
    EXPECT_EQ(host->Invoke("ZarnHot.Main", "Frames").as<int32_t>(), 2);
    EXPECT_FLOAT_EQ(host->Invoke("ZarnHot.Main", "Elapsed").as<float>(), 0.75f);
    EXPECT_EQ(log.Count(Engine::LogType::Info), 0u);   // the tick looks nothing up and logs nothing
}

class OfflineHostTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        BuildOffline(SampleImages());
    }
};

TEST_F(OfflineHostTest, TheStoredDebugSwitchPicksTheModeAndIsStoredAgain)
{
    struct Case {
        std::optional<int32_t> stored;
        bool debug;
    };
    for (Case c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        TearDown();
        SetUp();
        if (c.stored)
            Engine::PlayerPrefs::SetInt("Reporter_msglog", *c.stored);
        Zarn::CLog::SetIsShowLog(true);
        FreshManagers();
        auto run = Load();
        ASSERT_TRUE(run.done) << (run.exceptions.empty() ? "not finished" : run.exceptions[0]);
        EXPECT_EQ(run.reads, ReadOrder(c.debug));
        // The metadata lines come while the switch still has its start value, in either mode.
        for (const auto& line : MetadataLines())
            EXPECT_EQ(CountLines(line), 1u) << line;
        EXPECT_EQ(CountLines(c.debug ? "是否启用调试:是" : "是否启用调试:否(并且不显示日志)"), 1u);
        // The game's log obeys its switch; its start maps a configuration row with a Lang cell.
        EXPECT_EQ(CountLines("[ZarnHot] Start"), c.debug ? 1u : 0u);
        EXPECT_EQ(CountLines("[ZarnHot] HeroConfig 1 Arin: Hero: Arin, 2 skills, 2 upgrades"), c.debug ? 1u : 0u);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("Reporter_msglog", -1), c.debug ? 1 : 0);
        EXPECT_EQ(Zarn::CLog::IsDebug(), c.debug);
    }
}

TEST_F(HostTest, ImagesThatMustNotRunStopTheLoadBeforeAnythingOfThemRuns)
{
    auto good = SampleImages();
    auto plain = [](const std::string& name) { return ReadBytes(std::filesystem::path(ZARN_SAMPLE_IMAGES) / name); };
    auto other = ImageSignature::NewSigningKey().value();
    struct Case {
        const char* what;
        std::string name;     // the image replaced
        std::string bytes;    // by this; empty: removed from the content
        const char* error;
        bool debug = false;
    };
    std::string flipped = good["ZarnHot"];
    flipped[flipped.size() / 2] ^= 0x01;
    std::string flippedMeta = good["Base.Core.Extensions"];
    flippedMeta.back() ^= 0x80;
    std::string raisedRelease = good["ZarnHot"];
    raisedRelease[8] ^= 0x02;   // release 1 becomes 3; the signature was made over 1
    std::string unsignedImage = *Zarn::MD5Utils::EncryptDES(std::optional<std::string>(std::string(64, 'x')), Zarn::ContentKeys::HotFixSeed());
    const Case cases[] = {
        {"a flipped byte", "ZarnHot", flipped, "Data/ILR/ZarnHot: the image's signature does not verify"},
        {"a flipped byte in metadata", "Base.Core.Extensions", flippedMeta,
            "Data/ILR/Base.Core.Extensions: the image's signature does not verify"},
        {"no signature", "ZarnHot", good["ZarnHot"].substr(ImageSignature::HeaderSize),
            "Data/ILR/ZarnHot: the image is not signed"},
        {"no signature either", "AppHot", unsignedImage, "Data/ILR/AppHot: the image is not signed"},
        {"another key", "ZarnHot", SignedImage(plain("ZarnHot"), "ZarnHot", true, Zarn::ContentKeys::HotFixSeed(), other),
            "Data/ILR/ZarnHot: the image's signature does not verify"},
        {"another name", "AppHot", SignedImage(plain("AppHot"), "ZarnHot", true),
            "Data/ILR/AppHot: the image's signature does not verify"},
        {"a raised release", "ZarnHot", raisedRelease, "Data/ILR/ZarnHot: the image's signature does not verify"},
        // Code that does not decrypt ends the load; only metadata images are let through.
        {"a wrong seed", "ZarnHot", SignedImage(plain("ZarnHot"), "ZarnHot", true, 87654321),
            "The hot-fix image Data/ILR/ZarnHot does not decrypt"},
        {"a wrong seed for AppHot", "AppHot", SignedImage(plain("AppHot"), "AppHot", true, 87654321),
            "The hot-fix image Data/ILR/AppHot does not decrypt"},
        // What a wrong seed gives when its padding happens to read as valid.
        {"bytes that decrypt but are no code", "ZarnHot", SignedImage(std::vector<uint8_t>(4096, 0x78), "ZarnHot", true),
            "The hot-fix image Data/ILR/ZarnHot does not decrypt to code"},
        {"AppHot bytes that decrypt but are no code", "AppHot",
            SignedImage(std::vector<uint8_t>(4096, 0x78), "AppHot", true),
            "The hot-fix image Data/ILR/AppHot does not decrypt to code"},
        // Missing images along the read order: each stops the reads right there.
        {"missing code", "ZarnHot", "", "The hot-fix image Data/ILR/ZarnHot is not in the content"},
        {"missing symbols", "ZarnHot_pdb", "", "The hot-fix image Data/ILR/ZarnHot_pdb is not in the content", true},
        {"missing metadata", "Zarn", "", "The hot-fix image Data/ILR/Zarn is not in the content", true},
        {"missing AppHot", "AppHot", "", "The hot-fix image Data/ILR/AppHot is not in the content"},
        {"code without the entry type", "ZarnHot", SignedImage(TestModule(0), "ZarnHot", true),
            "The hot-fix code has no type ZarnHot.Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto images = good;
        if (c.bytes.empty())
            images.erase(c.name);
        else
            images[c.name] = c.bytes;
        BuildOffline(images);
        if (c.debug)
            Engine::PlayerPrefs::SetInt("Reporter_msglog", 1);
        FreshManagers();
        auto run = Load();
        EXPECT_FALSE(run.done);
        ASSERT_EQ(run.exceptions.size(), 1u);
        EXPECT_NE(run.exceptions[0].find(c.error), std::string::npos) << run.exceptions[0];
        EXPECT_EQ(CountLines("[ZarnHot] Start"), 0u);
        EXPECT_FALSE(host->IsLoaded());
        EXPECT_THROW(host->CallHotFixMainUpdate(0.1f), ModuleError);
        // Nothing after the failing image was asked for.
        auto order = ReadOrder(c.debug);
        auto failing = std::find(order.begin(), order.end(), "Data/ILR/" + c.name);
        if (std::string(c.error).find("no type") != std::string::npos)
            failing = order.end() - 1;   // the code itself was read; binding its entry failed
        EXPECT_EQ(run.reads, std::vector<std::string>(order.begin(), failing + 1));
    }
}

TEST_F(HostTest, AMetadataImageThatDoesNotDecryptIsLoggedAndTheLoadGoesOn)
{
    const auto& list = ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList;
    std::string entry(list[2]);
    auto images = SampleImages();
    images[std::filesystem::path(entry).stem().string()] = SignedMetadata(entry, 87654321);
    BuildOffline(images);
    FreshManagers();
    auto run = Load();
    // The start task went on to "Start".
    ASSERT_TRUE(run.done) << (run.exceptions.empty() ? "not finished" : run.exceptions[0]);
    EXPECT_TRUE(host->IsLoaded());
    EXPECT_EQ(run.reads, ReadOrder(false));   // on to AppHot and the code
    // The cipher's error, then the runtime's answer to no image; the other images are accepted.
    std::vector<std::string> said;
    for (const auto& e : lines)
        if (e.type == Engine::LogType::Error || e.text.starts_with("LoadMetadataForAOTAssembly:"))
            said.push_back(e.text);
    auto expected = MetadataLines();
    expected[2] = "LoadMetadataForAOTAssembly:" + entry + ". mode:SuperSet ret:BadImage";
    expected.insert(expected.begin() + 2, "DES: padding is invalid and cannot be removed");
    EXPECT_EQ(said, expected);
}

TEST_F(HostTest, AnImageOlderThanTheNewestLoadedIsRefusedAndTheNewestIsKept)
{
    const auto& list = ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList;
    std::string lastMetadata = std::filesystem::path(list.back()).stem().string();
    struct Case {
        const char* what;
        std::optional<int32_t> stored;   // the newest release loaded before; none: a fresh install
        uint32_t release;                // of every image
        std::optional<uint32_t> olderMetadata;   // the last metadata image's own release
        const char* error;               // empty: it loads
        int32_t storedAfter;
    };
    const Case cases[] = {
        {"a fresh install takes release 0", std::nullopt, 0, std::nullopt, "", 0},
        {"a fresh install takes any release", std::nullopt, ImageSignature::MaxRelease, std::nullopt, "",
            static_cast<int32_t>(ImageSignature::MaxRelease)},
        {"the same release again", 5, 5, std::nullopt, "", 5},
        {"a newer release", 5, 6, std::nullopt, "", 6},
        {"an older release", 5, 4, std::nullopt,
            "The hot-fix image Data/ILR/ZarnHot is of release 4, older than release 5, the newest this device has loaded",
            5},
        {"one older image in a newer set", 5, 6, 4, "is of release 4, older than release 5", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto images = SampleImages(c.release);
        if (c.olderMetadata)
            images[lastMetadata] = SignedMetadata(list.back(), Zarn::ContentKeys::HotFixSeed(), *c.olderMetadata);
        BuildOffline(images);
        if (c.stored)
            Engine::PlayerPrefs::SetInt(ILRMgr::ReleasePreference, *c.stored);
        FreshManagers();
        auto run = Load();
        EXPECT_EQ(run.done, *c.error == 0);
        EXPECT_EQ(host->IsLoaded(), *c.error == 0);
        if (*c.error) {
            ASSERT_EQ(run.exceptions.size(), 1u);
            EXPECT_NE(run.exceptions[0].find(c.error), std::string::npos) << run.exceptions[0];
            // Refused as it is read: nothing after it, and no code of the set.
            auto order = ReadOrder(false);
            auto refused = std::find(order.begin(), order.end(),
                "Data/ILR/" + (c.olderMetadata ? lastMetadata : std::string("ZarnHot")));
            EXPECT_EQ(run.reads, std::vector<std::string>(order.begin(), refused + 1));
        }
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(ILRMgr::ReleasePreference, -1), c.storedAfter);
    }
}

TEST_F(OfflineHostTest, MetadataResultsAreOnlyLoggedAndEachImageGoesToTheRuntimeInOrder)
{
    struct Recorder : Engine::Modules::IMetadataRuntime {
        std::vector<std::string> names;
        Engine::Modules::MetadataResult LoadMetadataForAOTAssembly(std::span<const uint8_t> image,
            Engine::Modules::MetadataMode mode) override
        {
            EXPECT_EQ(mode, Engine::Modules::MetadataMode::SuperSet);
            names.push_back(Engine::Modules::MetadataImage::Read(image).value());
            return names.size() == 3 ? Engine::Modules::MetadataResult::BadImage : Engine::Modules::MetadataResult::OK;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    Engine::Modules::MetadataRuntime::Set(recorder);
    FreshManagers();
    auto run = Load();
    ASSERT_TRUE(run.done);
    const auto& list = ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList;
    EXPECT_EQ(recorder->names, std::vector<std::string>(list.begin(), list.end()));
    EXPECT_EQ(CountLines("LoadMetadataForAOTAssembly:Base.Core.Extensions.dll. mode:SuperSet ret:BadImage"), 1u);
}

TEST_F(OfflineHostTest, CallsByNameReachTheGameOrRaiseAClearError)
{
    FreshManagers();
    // Before the load there is nothing to call.
    EXPECT_THROW(host->StartMain(), ModuleError);
    EXPECT_THROW(host->CallHotFixMainUpdate(0.1f), ModuleError);
    EXPECT_EQ(host->GetAssemblyType("ZarnHot.Main"), nullptr);
    int loadedCalls = 0;
    host->AddLoadedListener([&] { ++loadedCalls; });
    auto removed = host->AddLoadedListener([&] { loadedCalls += 100; });
    host->RemoveLoadedListener(removed);
    ASSERT_TRUE(Load().done);
    EXPECT_EQ(loadedCalls, 1);
    host->AddLoadedListener([&] { ++loadedCalls; });   // already loaded: at once
    EXPECT_EQ(loadedCalls, 2);

    struct Case {
        const char* type;
        const char* method;
        std::vector<Value> args;
        const char* error;
    };
    const Case cases[] = {
        {"ZarnHot.Missing", "Start", {}, "The hot-fix code has no type ZarnHot.Missing"},
        {"ZarnHot.Main", "Stop", {}, "Type ZarnHot.Main has no method Stop"},
        {"AppHot.AppInfo", "Name", {}, "no type AppHot.AppInfo"},   // AppHot is never searched
        {"ZarnHot.ILRMainCall", "OnApplicationFocus", {Value(int32_t{1})}, "argument 0 is a Int32, not a Boolean"},
        {"ZarnHot.ILRMainCall", "OnExitGame", {Value(true)}, "takes 0 argument(s), not 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        try {
            host->Invoke(c.type, c.method, c.args);
            ADD_FAILURE() << "no error";
        } catch (const ModuleError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(host->CallHotFix("OnBackKey"), ModuleError);
    EXPECT_TRUE(host->IsLoaded());

    host->SetIsDebug(true);
    Engine::LogCapture log;
    const Value focus[] = {Value(false)};
    host->CallHotFix("OnApplicationFocus", focus);
    host->CallHotFix("OnExitGame");
    EXPECT_TRUE(log.Contains("[ZarnHot] OnApplicationFocus False"));
    EXPECT_TRUE(log.Contains("[ZarnHot] OnExitGame"));
}

TEST_F(OfflineHostTest, ALanguageLookupInsideALookupKeepsTheOuterCallsArguments)
{
    FreshManagers();
    ASSERT_TRUE(Load().done);
    // "hero_title" holds the text of "hero_name", which "GetLang" looks up through the host
    // while it still reads its own key.
    EXPECT_EQ(host->CallHotFixGetLang("hero_title", -1), "Hero: Arin");
    EXPECT_EQ(host->CallHotFixGetLang("hero_name", -1), "Arin");
    EXPECT_EQ(host->CallHotFixGetLang("hero_title", -1), "Hero: Arin");
    EXPECT_EQ(host->CallHotFixGetLang("no_such_key", 3), "no_such_key");
}

TEST_F(OfflineHostTest, AssemblyTypesComeFirstAndAFailingSwitchChangesNothing)
{
    FreshManagers();
    ASSERT_TRUE(Load().done);
    static int calls = 0;
    struct Stand {
        static Value Nothing(const std::string&, int32_t) { return {}; }
        static void Refuse(bool) { throw std::runtime_error("refused"); }
        static void Start() { ++calls; }
    };
    Engine::Modules::TypeRegistry types;
    types.Type("Stand.Main").Method("Start", &Stand::Start);
    types.Type("Stand.Call").Method("GetLang", &Stand::Nothing);
    types.Type("Stand.Log").Method("SetIsShowLog", &Stand::Refuse);
    host->assemblyTypes["ZarnHot.Main"] = types.Find("Stand.Main");
    host->assemblyTypes["ZarnHot.ILRMainCall"] = types.Find("Stand.Call");
    host->assemblyTypes["ZarnHot.CLog"] = types.Find("Stand.Log");

    EXPECT_EQ(host->GetAssemblyType("ZarnHot.Main"), types.Find("Stand.Main"));
    host->StartMain();
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(host->CallHotFixGetLang("menu_start", -1), ModuleError);   // nothing has no text form

    bool before = Zarn::CLog::IsDebug();
    int32_t stored = Engine::PlayerPrefs::GetInt("Reporter_msglog", -1);
    EXPECT_THROW(host->SetIsDebug(!before), std::runtime_error);
    EXPECT_EQ(Zarn::CLog::IsDebug(), before);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Reporter_msglog", -1), stored);
}
