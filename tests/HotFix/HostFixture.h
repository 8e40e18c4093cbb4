#pragma once
// The hot-fix host's fixture: content with the sample game's signed images (and the UI
// templates and tables its "Start" uses), the managers the load and the game need on a fresh
// scene, and a start task that opens the store and the UI root, loads the code and starts it
// the way the entry component does.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Content/ContentFixture.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Modules/ImageSignature.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "HotFixSupport.h"
#include "App/AppSetting.h"
#include "App/AOTGenericReferences.h"
#include "App/Mgr.h"
#include "Engine/Resources/Resources.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Settings.h"
#include "tests/support/RunTool.h"
#include "tests/support/SampleGame.h"

namespace HotFixTest {

using namespace ContentTest;
using Engine::Modules::ImageSignature;
using Zarn::ILRMgr;

using TestSupport::RunTool;

// The image names in the order the host reads them: main, [symbols], six metadata, AppHot.
inline std::vector<std::string> ReadOrder(bool debug)
{
    std::vector<std::string> order = {"Data/ILR/ZarnHot"};
    if (debug)
        order.push_back("Data/ILR/ZarnHot_pdb");
    for (std::string_view entry : ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList)
        order.push_back("Data/ILR/" + std::filesystem::path(entry).stem().string());
    order.push_back("Data/ILR/AppHot");
    return order;
}

inline Engine::Modules::SigningKey DevKey()
{
    auto bytes = ReadBytes(ZARN_DEV_SIGNING_KEY);
    return ImageSignature::FromHex(std::string(bytes.begin(), bytes.end())).value();
}

// A signed image as zarn-pack makes it, with the hooks the fault cases need.
inline std::string SignedImage(const std::vector<uint8_t>& plain, const std::string& name, bool encrypt,
    int32_t seed = Zarn::ContentKeys::HotFixSeed(), std::optional<Engine::Modules::SigningKey> key = {},
    uint32_t release = 1)
{
    std::vector<uint8_t> bytes = plain;
    if (encrypt)
        bytes = *Zarn::MD5Utils::EncryptDES(std::optional(bytes), seed);
    auto image = ImageSignature::Sign(bytes, name, release, key ? *key : DevKey());
    return {image.begin(), image.end()};
}

// The metadata image of an entry of the ahead-of-time list, signed.
inline std::string SignedMetadata(std::string_view entry, int32_t seed = Zarn::ContentKeys::HotFixSeed(),
    uint32_t release = 1)
{
    std::string name = std::filesystem::path(entry).stem().string();
    return SignedImage(Engine::Modules::MetadataImage::Make(entry), name, true, seed, {}, release);
}

// Every image of the sample game, signed with one release: name -> stored bytes.
inline std::map<std::string, std::string> SampleImages(uint32_t release = 1)
{
    std::filesystem::path dir(ZARN_SAMPLE_IMAGES);
    auto seed = Zarn::ContentKeys::HotFixSeed();
    std::map<std::string, std::string> images;
    images["ZarnHot"] = SignedImage(ReadBytes(dir / "ZarnHot"), "ZarnHot", true, seed, {}, release);
    images["ZarnHot_pdb"] = SignedImage(ReadBytes(dir / "ZarnHot_pdb"), "ZarnHot_pdb", false, seed, {}, release);
    images["AppHot"] = SignedImage(ReadBytes(dir / "AppHot"), "AppHot", true, seed, {}, release);
    for (std::string_view entry : ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList)
        images[std::filesystem::path(entry).stem().string()] = SignedMetadata(entry, seed, release);
    return images;
}

inline void WritePackageJson(const fs::path& source) { WriteFile(source / "package.json", TestSupport::SamplePackageJson); }

// Opens the store and the UI root, loads the code and calls "Start", as the start task does;
// `done` once all have run.
inline Zarn::Tasks::CTask<> StartTask(std::shared_ptr<bool> done)
{
    co_await Zarn::SqliteMgr::I->Initialize();
    co_await Zarn::UIMgr::I->InitializeUIRoot();
    co_await ILRMgr::I->Initialize();
    ILRMgr::I->StartMain();
    *done = true;
}

class HostTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        // The preferences live in this test's folder, so no stored switch outlives it.
        auto profile = Engine::DeviceProfile::ForDataFolder((dir / "device").string());
        profile.resourcesFolder = ZARN_BINARY_DIR "/Resources";
        Engine::Device::SetProfile(profile);
        ZarnApp::AppSetting::Initialize();
        Engine::Modules::MetadataRuntime::Set(nullptr);
        Zarn::CLog::SetIsShowLog(true);
    }

    void TearDown() override
    {
        Zarn::CLog::SetIsShowLog(true);
        PackageTest::TearDown();
    }

    // Content built in-process into the built-in copy, with the images given.
    void BuildOffline(const std::map<std::string, std::string>& images)
    {
        auto source = dir / "src";
        WritePackageJson(source);
        PackageBuildOptions o;
        o.source = source;
        o.output = dir / "server";
        o.streaming = dir / "streaming";
        for (const auto& [name, bytes] : images)
            o.generated.push_back({"Data/ILR/" + name + ".bytes", bytes});
        for (auto& asset : TestSupport::SampleContent())
            o.generated.push_back(std::move(asset));
        PackageBuilder::Build(o).value();
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
        ASSERT_TRUE(Await(init)) << init->Error();
    }

    // A fresh scene with the UI canvas of the first scene and the managers the load and the
    // game use, in the app's registry as the game reaches them; frames of 0.25 s.
    void FreshManagers()
    {
        Engine::Runtime::I().DestroyAll();
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(0.25));
        Zarn::Tasks::RoutineBase::ResetForTests();
        Engine::Instantiate(*Engine::Resources::Load<Engine::ObjectTemplate>("Scene/UICanvas"));
        Zarn::CTaskMgr::Create();
        Zarn::AssetbundleMgr::Create().Initialize();
        ZarnApp::Mgr::Sqlite = Zarn::SqliteMgr::Create();
        ZarnApp::Mgr::UI = Zarn::UIMgr::Create();
        ZarnApp::Mgr::UI->Initialize();
        host = &ILRMgr::Create();
        ZarnApp::Mgr::ILR = host;
    }

    struct Run {
        bool done = false;
        // The images asked for, in read order. Each read is awaited before the next one
        // starts, so a load that stops at an image shows which came before it.
        std::vector<std::string> reads;
        std::vector<std::string> exceptions;   // what reached the root task's stop
    };

    // Runs the start task frame by frame until it has finished or failed.
    Run Load()
    {
        Run run;
        Engine::LogCapture log;
        auto done = std::make_shared<bool>(false);
        Zarn::Tasks::CTaskExtension::Run(StartTask(done));
        EXPECT_TRUE(RunFramesUntil(20000, [&] { return *done || log.Count(Engine::LogType::Exception) > 0; }));
        for (const auto& location : ReadOrder(true))
            if (Zarn::AssetbundleMgr::I->GetAssetHandleData(location))
                run.reads.push_back(location);
        run.done = *done;
        run.exceptions = log.Texts(Engine::LogType::Exception);
        lines = log.Entries();
        return run;
    }

    size_t CountLines(std::string_view text) const
    {
        return std::count_if(lines.begin(), lines.end(), [&](const auto& e) { return e.text == text; });
    }

    ILRMgr* host = nullptr;
    std::vector<Engine::LogCapture::Entry> lines;   // the log of the last Load
};

} // namespace HotFixTest
