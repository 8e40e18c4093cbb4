#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Device.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Services.h"
#include "Zarn_MainLibrary/Settings.h"

using namespace Engine;

namespace {

struct Goodbye : Component {
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override { seen->push_back("destroyed, prefs " + PlayerPrefs::GetString("k")); }
};

TEST(ServicesTest, ARestartEndsTheOldSceneThenEveryServiceAndTheFrameworkStartAfreshButTheLogKeepsItsSink)
{
    Services::Restart();
    LogCapture log;
    std::vector<std::string> seen;
    DeviceProfile profile = DeviceProfile::ForDataFolder("");
    profile.preferencesFile.clear();   // in memory only
    profile.productName = "Other";
    Device::SetProfile(profile);
    PlayerPrefs::SetString("k", "unsaved");
    Zarn::Settings::Channel = "Elsewhere";
    SceneObject::Create("kept").AddComponent<Goodbye>().seen = &seen;
    Runtime::I().Step();

    Services::Restart();
    EXPECT_EQ(seen, (std::vector<std::string>{"destroyed, prefs unsaved"}));
    EXPECT_TRUE(Runtime::I().Objects().empty());
    EXPECT_EQ(Runtime::I().frame(), -1);
    EXPECT_EQ(Device::Profile().productName, "Zarn");
    EXPECT_EQ(Zarn::Settings::Channel, Zarn::SettingsFields{}.Channel);
    Log::Info("after");
    EXPECT_TRUE(log.Contains("after"));
    Services::Restart();
}

} // namespace
