#pragma once
// The start-up check against a real content server on 127.0.0.1: the sample layout of a
// content package (the configuration database under "Config/Config", data bundles tagged
// "Main"), the version replies per platform, a device whose folders lie in the test's folder,
// the first scene's "UICanvas", and the managers the start-up check works with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Render/Camera.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Sqlite/SqliteConnection.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasScaler.h"
#include "Tools/zarn-serve/ContentServer.h"
#include "Zarn_MainLibrary/AppSetupEvent.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "Zarn_MainLibrary/Settings.h"
#include "tests/support/RunFrames.h"
#include "tests/support/TestContent.h"

namespace StartupTest {

namespace fs = std::filesystem;
using namespace Engine::Packages;
using Zarn::AppSetupEvent;
using Zarn::VerCheckLang;
using Zarn::VersionCheckMgr;
using Step = AppSetupEvent::ESetupStep;

// Frames of 0.02 s of game time, each followed by a millisecond of real time: some 20 s of
// real time for a whole start-up at most.
inline constexpr double FrameSeconds = 0.02;
inline constexpr int FrameLimit = 15000;

// The start task's part up to the check: done once Check has completed.
inline Zarn::Tasks::CTask<> RunCheck(std::shared_ptr<bool> done)
{
    co_await VersionCheckMgr::I->Check();
    *done = true;
}

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::MakeTempDir("startup");
        NewProcess();
        steps.clear();
        AppSetupEvent::SetpCallback = [this](Step step) { steps.push_back(static_cast<int>(step)); };
        log = std::make_unique<Engine::LogCapture>();
        Engine::Runtime::I().Step();
    }

    void TearDown() override
    {
        AppSetupEvent::SetpCallback = nullptr;
        Engine::Services::Restart();
        if (server)
            server->Stop();
        server.reset();
        log.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // --- content ---

    // A real SQLite database with one table, packed as the build packs it.
    std::string PackedConfig()
    {
        auto path = dir / ("config-" + std::to_string(databases++) + ".sqlite");
        auto connection = Engine::Sqlite::SqliteConnection::Open(path).value();
        for (const char* sql : {"create table item (id integer primary key, name text)", "insert into item values (1, 'sword')"})
            EXPECT_TRUE(connection->CreateCommand(sql).ExecuteQuery());
        connection->Dispose();
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto packed = Zarn::ZipUtils::Compress({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        return {packed.begin(), packed.end()};
    }

    // Builds the package "DefaultPackage" into the server folder (and, with builtin, into the
    // device's built-in copy): the configuration and `dataFiles` data bundles of 32 KiB each.
    PackageBuildResult Build(const std::string& version, bool builtin = false, int dataFiles = 2,
        std::optional<std::string> config = std::nullopt)
    {
        auto source = dir / ("src-" + version);
        TestSupport::WriteFile(source / "package.json",
            R"({"package": "DefaultPackage", "version": ")" + version + R"(", "defaultTags": ["Main"],
                "bundles": [{"name": "config", "paths": ["Config/"], "tags": ["Main"]},
                            {"name": "data", "paths": ["Data/"], "tags": ["Main"], "separately": true}]})");
        for (int i = 0; i < dataFiles; ++i)
            TestSupport::WriteFile(source / ("Data/blob" + std::to_string(i) + ".bytes"),
                TestSupport::Bytes(32 * 1024, static_cast<unsigned>(i + 1)));
        PackageBuildOptions o;
        o.source = source;
        o.output = dir / "server";
        if (builtin)
            o.streaming = dir / "streaming";
        o.generated.push_back({"Config/Config.bytes", config ? *config : PackedConfig()});
        return PackageBuilder::Build(o).value();
    }

    // The reply of the version server for Android, with the server as content address.
    nlohmann::json Reply(const std::string& appVersion = "1.0.0", bool forced = false) const
    {
        return {{"Platform", "Android"}, {"AppVersion", appVersion}, {"ResVersion", 7}, {"IsForcedUpdate", forced},
            {"ApkState", 2}, {"ResURL", server->url() + "/"}, {"AppDownloadURL", "https://example.invalid/app.apk"},
            {"ServState", 1}, {"LoginUrl", "https://login.example.invalid/"}, {"Notice", "skipped"}};
    }

    // The replies file of the server: the platform's entry (a JSON text entry is sent as it stands).
    void SetReply(const nlohmann::json& reply, const std::string& platform = "Android")
    {
        std::ofstream(RepliesFile()) << nlohmann::json{{platform, reply}}.dump();
    }

    fs::path RepliesFile() const { return dir / "versions.json"; }

    // Starts the server on the server folder, answering the version paths from the replies
    // file when asked to (else they are plain files of the folder, as on any static server).
    void Serve(bool replies = true)
    {
        fs::create_directories(dir / "server");
        Zarn::Tools::ContentServer::Options options;
        if (replies) {
            if (!fs::exists(RepliesFile()))
                std::ofstream(RepliesFile()) << "{}";
            options.versionReplies = RepliesFile();
        }
        server = std::make_unique<Zarn::Tools::ContentServer>(dir / "server", options);
        server->Start();
        Zarn::Settings::HTTPServerURL = server->url() + "/";
    }

    int BundleRequests(const PackageManifest& manifest) const
    {
        int n = 0;
        for (const auto& b : manifest.bundles)
            n += server->requests("DefaultPackage/" + b.fileName);
        return n;
    }

    // --- the application ---

    // The first scene's canvas and the managers in the order the application makes them.
    void Managers()
    {
        auto& camera = Engine::SceneObject::Create("UICamera").AddComponent<Engine::Camera>();
        auto& canvasObject = Engine::SceneObject::Create(Zarn::UIMgr::CanvasObjectName);
        auto& canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
        canvas.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = &camera;
        canvasObject.AddComponent<Engine::UI::CanvasScaler>();
        canvasObject.AddComponent<CanvasAdaptive>();
        Zarn::AssetbundleMgr::Create();
        Zarn::UIMgr::Create().Initialize();
        VersionCheckMgr::Create();
        Zarn::CTaskMgr::Create();
        Zarn::SqliteMgr::Create();
    }

    // The start-up screen shown without a check, under the canvas of the managers (made first
    // when there are none); it has started when this returns.
    VersionCheckUI& ShowScreen()
    {
        if (!VersionCheckMgr::I)
            Managers();
        auto screen = Engine::Resources::Load<Engine::ObjectTemplate>(VersionCheckMgr::ScreenResource);
        auto& instance = Engine::Instantiate(*screen);
        Engine::UI::RectTransform::Of(instance).SetParent(&Zarn::UIMgr::I->canvas->transform(), false);
        VersionCheckMgr::I->checkUI = instance.GetComponent<VersionCheckUI>();
        Engine::Runtime::I().Step();
        return Screen();
    }

    // The next launch of the application: a fresh process on the same device folders.
    void Relaunch()
    {
        Engine::PlayerPrefs::Flush();   // what the last process stored is on the device
        NewProcess();
        steps.clear();
        Engine::Runtime::I().Step();
        Launch();
    }

    // A new process on this test's phone: frames of FrameSeconds, the build's channel and the
    // content server, if one serves.
    void NewProcess()
    {
        Engine::Services::Restart();
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(FrameSeconds));
        auto profile = Engine::DeviceProfile::ForDataFolder((dir / "device").string());
        profile.streamingAssetsPath = (dir / "streaming").string();
        profile.resourcesFolder = ZARN_BINARY_DIR "/Resources";
        Engine::Device::SetProfile(profile);
        PackageManager::Configure(packageSettings);
        Zarn::Settings::Channel = "HALVO";
        Zarn::Settings::IsVersionCheck = true;
        if (server)
            Zarn::Settings::HTTPServerURL = server->url() + "/";
        Zarn::CLog::SetIsShowLog(true);
    }

    // Makes the managers and runs the check as the start task does.
    void Launch()
    {
        Managers();
        done = std::make_shared<bool>(false);
        Zarn::Tasks::CTaskExtension::Run(RunCheck(done));
    }

    // Steps until the condition holds; an exception that reaches the log ends the wait too.
    [[nodiscard]] testing::AssertionResult Until(const std::function<bool()>& condition, int frames = FrameLimit)
    {
        auto held = TestSupport::RunFramesUntil(frames, [&] { return condition() || log->Count(Engine::LogType::Exception) > 0; });
        if (log->Count(Engine::LogType::Exception) > 0)
            return testing::AssertionFailure() << "an exception was logged:\n" << Logged();
        return held;
    }

    // Steps until the check has completed, or a dialog is up and stays up (a dialog that is
    // replaced at once is no stop).
    [[nodiscard]] testing::AssertionResult UntilDoneOrDialog()
    {
        return Until([&] { return *done || DialogUp(); });
    }

    // Every line logged so far, for failure messages.
    std::string Logged() const
    {
        std::string out;
        for (const auto& e : log->Entries())
            out += std::string(Engine::LogTypeName(e.type)) + ": " + e.text + "\n";
        return out;
    }

    VersionCheckUI& Screen() const { return *VersionCheckMgr::I->checkUI; }
    bool DialogUp() const { return VersionCheckMgr::I && VersionCheckMgr::I->checkUI && Screen().IsDialogUp(); }
    std::string DialogContent() const { return Screen().txtConfirmContent->text(); }
    std::string DialogTitle() const { return Screen().txtConfirmTitle->text(); }
    bool CancelShown() const { return Screen().btnCancel->gameObject().activeSelf(); }

    // Presses the button and steps until the dialog has closed and its callback has run.
    void Press(Engine::UI::Button& button)
    {
        button.Press();
        ASSERT_TRUE(Screen().IsDialogClosing());
        ASSERT_TRUE(Until([&] { return !Screen().IsDialogClosing(); }, 200));
    }
    void PressConfirm() { Press(*Screen().btnConfirm); }
    void PressCancel() { Press(*Screen().btnCancel); }

    fs::path dir;
    // Retries come soon.
    PackageManager::Settings packageSettings = [] {
        PackageManager::Settings s;
        s.retryDelaySeconds = 0.01;
        s.maxRetryDelaySeconds = 0.05;
        return s;
    }();
    std::unique_ptr<Zarn::Tools::ContentServer> server;
    std::unique_ptr<Engine::LogCapture> log;
    std::vector<int> steps;
    int databases = 0;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

} // namespace StartupTest
