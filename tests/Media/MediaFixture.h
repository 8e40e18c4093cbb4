#pragma once
// Shared fixture of the media tests: a fixed 0.125 s clock (exact in binary), a fresh scene and
// HTTP client, and a device whose data and streaming-assets folders lie in a folder of the
// test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Services.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace MediaTests {

namespace fs = std::filesystem;
using Engine::SceneObject;

inline constexpr double Step = 0.125;

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() / ("zarn-media-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Engine::Services::Restart();
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(Step));
        auto profile = Engine::DeviceProfile::ForDataFolder(dir.string());
        profile.preferencesFile.clear();
        profile.streamingAssetsPath = (dir / "StreamingAssets").string();
        Engine::Device::SetProfile(profile);
        Engine::Runtime::I().Step(); // frame 0 at time 0
    }

    void TearDown() override
    {
        Engine::Time::setTimeScale(1);
        Engine::Services::Restart();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static void Frames(int n) { Engine::Runtime::I().RunFrames(n); }

    fs::path dir;
};

} // namespace MediaTests
