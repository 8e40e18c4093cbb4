#pragma once
// The configuration store's fixture: real SQLite databases packed into content the way the
// build packs them, a device whose folders live in the test's folder, and launches that each
// start from fresh managers on a fresh scene, as a new process would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Content/ContentFixture.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Platform/Application.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Sqlite/SqliteConnection.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineBase.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace ConfigTest {

using namespace ContentTest;
using Engine::Sqlite::SqliteConnection;
using Zarn::SqliteMgr;

using Rows = std::vector<std::vector<std::string>>;

inline std::string ReadText(const fs::path& path) { return Engine::IO::ReadFile(path).value(); }

inline std::string Packed(const std::string& bytes)
{
    auto packed = Zarn::ZipUtils::Compress({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return {packed.begin(), packed.end()};
}

inline std::string MD5(const std::string& bytes)
{
    return Zarn::MD5Utils::MD5ByteFile({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Rows of a table through a connection; fails the test on an error.
inline Rows Query(const std::shared_ptr<SqliteConnection>& connection, const std::string& sql)
{
    auto rows = connection->CreateCommand(sql).ExecuteQuery();
    EXPECT_TRUE(rows) << rows.error();
    return rows ? rows->rows : Rows{};
}

// A dialog the store asked the start-up screen for.
struct Dialog {
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    std::string content;
    std::string title;
    bool isAlert = false;
};

// What one launch of the store gave.
struct Launch {
    bool done = false;                   // Initialize completed
    std::optional<std::string> result;   // its answer
    std::vector<std::string> exceptions; // what reached the root task's stop
    std::vector<std::string> errors;     // error lines written meanwhile
};

inline Zarn::Tasks::CTask<> InitializeStore(std::shared_ptr<Launch> launch)
{
    launch->result = co_await SqliteMgr::I->Initialize();
    launch->done = true;
}

class StoreTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        Engine::Device::SetProfile(Engine::DeviceProfile::ForDataFolder((dir / "device").string()));
        Zarn::CLog::SetIsShowLog(true);
    }

    void TearDown() override
    {
        Shutdown();
        PackageTest::TearDown();
    }

public:
    // A database file made by SQLite from the statements; its bytes.
    std::string Database(const std::vector<std::string>& statements)
    {
        auto path = dir / ("db-" + std::to_string(databases++) + ".sqlite");
        auto connection = SqliteConnection::Open(path).value();
        for (const auto& sql : statements) {
            auto done = connection->CreateCommand(sql).ExecuteQuery();
            EXPECT_TRUE(done) << sql << ": " << done.error();
        }
        connection->Dispose();
        return ReadText(path);
    }

    // A table of items, different for each tag.
    std::string ItemDatabase(const std::string& tag)
    {
        return Database({"create table item (id integer primary key, name text)",
            "insert into item values (1, 'sword " + tag + "'), (2, 'shield " + tag + "')"});
    }

    // The content of the next launches: a built-in package holding these bytes at
    // "Config/Config" (none: a package without it). Each build is a new content version.
    void Content(const std::optional<std::string>& config)
    {
        auto source = dir / "src";
        fs::create_directories(source);
        PackageBuildOptions o;
        o.source = source;
        o.output = dir / "server";
        o.streaming = dir / "streaming";
        o.version = "1.0." + std::to_string(builds++);
        if (config)
            o.generated.push_back({"Config/Config.bytes", *config});
        // Another asset, so that a package without the configuration still has content.
        o.generated.push_back({"Data/Other.bytes", "other"});
        PackageBuilder::Build(o).value();
    }

    // One launch of the application, up to the store's answer: the preferences and the package
    // as the last process left them on disk, fresh managers, frames of 0.25 s.
    Launch Start()
    {
        Shutdown();
        auto settings = PackageManager::settings();
        auto dialog = SqliteMgr::ConfirmDialog;   // the test's, across the new process
        auto unpackLimit = Zarn::Settings::ConfigUnpackLimit;   // a build setting: the same in every process
        Engine::Services::Restart();
        SqliteMgr::ConfirmDialog = dialog;
        Zarn::Settings::ConfigUnpackLimit = unpackLimit;
        Engine::Device::SetProfile(Engine::DeviceProfile::ForDataFolder((dir / "device").string()));
        Zarn::CLog::SetIsShowLog(true);
        PackageManager::Configure(settings);
        PackageManager::Initialize();
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
        EXPECT_TRUE(Await(init)) << init->Error();

        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(0.25));
        Zarn::CTaskMgr::Create();
        Zarn::AssetbundleMgr::Create().Initialize();
        SqliteMgr::Create();

        auto launch = std::make_shared<Launch>();
        Engine::LogCapture log;
        Zarn::Tasks::CTaskExtension::Run(InitializeStore(launch));
        EXPECT_TRUE(RunFramesUntil(LoadFrames, [&] { return launch->done || log.Count(Engine::LogType::Exception) > 0; }));
        launch->exceptions = log.Texts(Engine::LogType::Exception);
        launch->errors = log.Texts(Engine::LogType::Error);
        return *launch;
    }

    // The end of a launch: the store disposed and the preferences flushed, as at a quit.
    void Shutdown()
    {
        if (SqliteMgr::I)
            SqliteMgr::I->Dispose();
        Engine::PlayerPrefs::Flush();
    }

    // Records the dialogs the store asks for.
    void RecordDialogs()
    {
        SqliteMgr::ConfirmDialog = [this](std::function<void()> onConfirm, std::function<void()> onCancel,
                                       std::string content, std::string title, bool isAlert) {
            dialogs.push_back({std::move(onConfirm), std::move(onCancel), std::move(content), std::move(title), isAlert});
        };
    }

    fs::path DBPath() const { return fs::path(Engine::Application::temporaryCachePath()) / "temp"; }

    // The stored text as the preference file holds it; none when absent.
    static std::optional<std::string> Stored(std::string_view key)
    {
        Engine::PreferenceStore onDisk(Engine::Device::Profile().preferencesFile);
        if (!onDisk.HasKey(key))
            return std::nullopt;
        return onDisk.GetString(key);
    }

    std::vector<Dialog> dialogs;
    int databases = 0;
    int builds = 0;
};

} // namespace ConfigTest
