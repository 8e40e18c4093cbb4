#pragma once
// The whole road as the player runs it: the player's first scene with the entry component on a
// phone whose folders lie in the test's folder, against a real content server on 127.0.0.1
// serving the sample game's content as the build packs it, with the version replies per
// platform. A relaunch ends the process (quit and teardown, preferences flushed) and starts a
// new one on the same phone.
#include <filesystem>
#include <string>

#include "Engine/Services.h"
#include "App/Main.h"
#include "App/Mgr.h"
#include "Engine/Input/InputSimulator.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "Player/FirstScene.h"
#include "Player/StartupScreen.h"
#include "SDK/SDKMgr.h"
#include "StartupFixture.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"

namespace StartupTest {

class RoadTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        FreshProcess();
    }

    void TearDown() override
    {
        Engine::Modules::MetadataRuntime::Set(nullptr);
        StartupFixture::TearDown();
    }

    // The sample game's content, packed by the build, served from this test's folder.
    void ServeSample()
    {
        fs::create_directories(dir / "server");
        fs::copy(ZARN_SAMPLE_SERVER "/DefaultPackage", dir / "server/DefaultPackage", fs::copy_options::recursive);
        Serve();
        SetReply(Reply());
    }

    // The first scene, playing a build whose profile asks the test's server.
    void LaunchApp()
    {
        ASSERT_TRUE(Player::SelectServer(server->url() + "/"));
        entry = Player::LoadFirstScene().value();
    }

    bool Started() const { return entry && entry->IsStarted(); }

    // The process ends as the player ends it, and a new one starts on the same phone.
    void Relaunch()
    {
        Engine::Runtime::I().Shutdown();
        NewProcess();
        Zarn::Settings::ResetForTests();   // as the player's own process has them
        PackageManager::Settings s;
        s.retryDelaySeconds = 0.01;
        s.maxRetryDelaySeconds = 0.05;
        PackageManager::Configure(s);
        FreshProcess();
        steps.clear();
        log->Clear();
        entry = nullptr;
    }

    // Requests of the package's bundle files so far.
    int BundleRequests() const
    {
        int n = 0;
        for (const auto& file : fs::directory_iterator(dir / "server/DefaultPackage"))
            if (file.path().extension() == ".bundle")
                n += server->requests("DefaultPackage/" + file.path().filename().string());
        return n;
    }

    size_t Lines(std::string_view text) const
    {
        size_t n = 0;
        for (const auto& e : log->Entries())
            n += e.text == text;
        return n;
    }

    // Presses and releases the back key over two frames.
    void BackKey()
    {
        Engine::Input::InputSimulator::KeyDown(Engine::Input::KeyCode::Escape);
        Engine::Runtime::I().Step();
        Engine::Input::InputSimulator::KeyUp(Engine::Input::KeyCode::Escape);
        Engine::Runtime::I().Step();
    }

    int GameFrames() const { return Zarn::ILRMgr::I->Invoke("ZarnHot.Main", "Frames").as<int32_t>(); }

    Engine::Ref<ZarnApp::Main> entry;

private:
    // What a new process starts with: no managers or SDK host yet, and the debug switch on, so
    // that the game's own log shows.
    void FreshProcess()
    {
        Engine::PlayerPrefs::SetInt(std::string(Zarn::ILRMgr::DebugPreference), 1);
    }
};

} // namespace StartupTest
