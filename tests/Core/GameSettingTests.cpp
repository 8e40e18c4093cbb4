/*
 * Writes small JSON profiles to a temporary folder, then checks which item GameSettingManager
 * selects, what it copies into the static Settings and what it logs. The device profile, settings,
 * loaded resources and editor flag are shared by the whole process, so the fixture resets them
 * around each test. A table case runs Reset, WriteProfile, LoadGameSetting and Current in that
 * order; without the reset, values left by the previous case could pass for a result. The last
 * test loads the assets in the build's Resources folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Device.h"
#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Zarn_MainLibrary/Define.h"
#include "Zarn_MainLibrary/Settings.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/EnvironmentManager.h"
#include "Zarn_MainLibrary/Zarn.Editor/Manager/GameSettingManager.h"

using Engine::Device;
using Engine::LogCapture;
using Engine::LogType;
using Zarn::Settings;
namespace fs = std::filesystem;

namespace {

class GameSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Leftovers under the same name are removed before use.
        root_ = fs::temp_directory_path() / ("zarn-profile-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        auto p = Engine::DeviceProfile::ForDataFolder((root_ / "data").string());
        // Resources are looked up in the root itself, where WriteProfile puts its file, while the
        // data folder lies one level below.
        p.resourcesFolder = root_.string();
        Device::SetProfile(p);
        Reset();
    }
    void TearDown() override
    {
        Reset();
        Device::ResetForTests();
        fs::remove_all(root_);
    }
    static void Reset()
    {
        Settings::ResetForTests();
        Engine::Resources::ResetForTests();
        Define::EDITOR = false;
    }
    void WriteProfile(const std::string& json)
    {
        std::ofstream(root_ / "GameSettingManager.asset.json", std::ios::binary | std::ios::trunc) << json;
        // An asset loaded earlier may still be held, so it is dropped here to make the next load
        // read the new text.
        Engine::Resources::ResetForTests();
    }
    // The id comes in as text and is pasted in without quotes, so its digits reach the parser
    // unchanged.
    static std::string Profile(const std::string& selectUID, const std::string& items)
    {
        return "{\"SelectUID\": " + selectUID + ", \"Items\": [" + items + "]}";
    }

    fs::path root_;
};

// Settings after a load, in the order LoadGameSetting copies them.
struct Outcome {
    bool IsSDKLogin;
    // Null until an item has been used, whereas an item without the key gives an empty string.
    std::optional<std::string> HTTPServerURL;
    bool IsVersionCheck, IsCDN, IsSimulationWebServer;
    int32_t ChangeLogoType, CustomLogoIndex;
    bool operator==(const Outcome&) const = default;
};

Outcome Current()
{
    return {Settings::IsSDKLogin,    Settings::HTTPServerURL,  Settings::IsVersionCheck, Settings::IsCDN,
            Settings::IsSimulationWebServer, Settings::ChangeLogoType, Settings::CustomLogoIndex};
}

// Differs from the result of an item with all defaults only in the null URL, so the URL is what
// shows that nothing was copied.
const Outcome kInitial{false, std::nullopt, true, false, false, 0, 0};

} // namespace

TEST_F(GameSettingTest, SelectedItemIsCopiedIntoSettings)
{
    const std::string full = R"({"UID": 7, "Name": "dev", "VerCheck": false, "IsSDKLogin": true,
        "HTTPServerURL": "http://10.0.0.2/", "IsCDN": true, "IsSimulationWebServer": true,
        "ChangeLogoType": 2, "CustomLogoIndex": 3, "Android": {"Identifier": "com.a.b", "VersionCode": 12}})";
    // The 64-bit case uses 9007199254740993, which is 2^53 + 1 and has no exact double. Ids read
    // through a double would make it equal to 9007199254740992, and the item named near would be
    // selected.
    struct Case {
        const char* what;
        std::string profile;
        Outcome expected;
        const char* line; // the info line, or the error line when nothing is used
    } cases[] = {
        {"full item", Profile("7", full), {true, "http://10.0.0.2/", false, true, true, 2, 3},
         "GameSetting Use Item: Name:dev,HTTPServerURL:http://10.0.0.2/ IsSDKLogin:True"},
        {"missing keys take a new item's defaults", Profile("5", R"({"UID": 5})"),
         {false, "", true, false, false, 0, 0}, "GameSetting Use Item: Name:,HTTPServerURL: IsSDKLogin:False"},
        {"the earlier of two equal ids", Profile("5", R"({"UID": 5, "Name": "first", "ChangeLogoType": 1},
                                                        {"UID": 5, "Name": "second", "ChangeLogoType": 2})"),
         {false, "", true, false, false, 1, 0}, "GameSetting Use Item: Name:first,HTTPServerURL: IsSDKLogin:False"},
        {"64-bit ids are matched exactly",
         Profile("9007199254740993", R"({"UID": 9007199254740992, "Name": "near"},
                                        {"UID": 9007199254740993, "Name": "exact", "CustomLogoIndex": 4})"),
         {false, "", true, false, false, 0, 4}, "GameSetting Use Item: Name:exact,HTTPServerURL: IsSDKLogin:False"},
        {"negative id", Profile("-9223372036854775808", R"({"UID": -9223372036854775808, "Name": "min"})"),
         {false, "", true, false, false, 0, 0}, "GameSetting Use Item: Name:min,HTTPServerURL: IsSDKLogin:False"},
        {"no item with the id", Profile("42", R"({"UID": 41})"), kInitial, "未找到GameSettingItem配置42"},
        {"empty list", Profile("-3", ""), kInitial, "未找到GameSettingItem配置-3"},
        {"no SelectUID key selects id 0", "{\"Items\": [{\"Name\": \"zero\"}]}", {false, "", true, false, false, 0, 0},
         "GameSetting Use Item: Name:zero,HTTPServerURL: IsSDKLogin:False"},
    };
    for (const auto& c : cases) {
        Reset();
        WriteProfile(c.profile);
        LogCapture log;
        GameSettingManager::LoadGameSetting();
        EXPECT_EQ(Current(), c.expected) << c.what;
        auto lines = log.Entries();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].text, c.line) << c.what;
        // Comparing with kInitial tells the two kinds of case apart, because a used item sets the
        // URL even when it is empty.
        EXPECT_EQ(lines[0].type, c.expected == kInitial ? LogType::Error : LogType::Info) << c.what;
    }
}

TEST_F(GameSettingTest, SdkLoginInTheEditorIsReportedAndUsedAllTheSame)
{
    WriteProfile(Profile("1", R"({"UID": 1, "IsSDKLogin": true})"));
    // Has to come after SetUp, which clears the flag; TearDown clears it again.
    Define::EDITOR = true;
    LogCapture log;
    GameSettingManager::LoadGameSetting();
    EXPECT_TRUE(Settings::IsSDKLogin);
    EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"编辑器下无法使用SDK登录，请切换至正确的登录方式!!!!"});
    EXPECT_EQ(log.Count(LogType::Info), 1u);
}

TEST_F(GameSettingTest, AMissingOrUnreadableProfileLeavesTheInitialSettings)
{
    // The faults range from broken JSON to a single value of the wrong type or size, and one is
    // enough to refuse the whole profile. 9223372036854775808 is one past the largest signed
    // 64-bit id. 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits, and so
    // look like a valid logo type.
    const char* bad[] = {
        nullptr, // no asset at all
        "{\"SelectUID\": 1, \"Items\": [",
        R"({"SelectUID": 1, "Items": [{"UID": 1, "VerCheck": "yes"}]})",
        R"({"SelectUID": 1.5, "Items": []})",
        R"({"SelectUID": 9223372036854775808, "Items": []})",
        R"({"SelectUID": 1, "Items": [{"UID": 1, "ChangeLogoType": 4294967296}]})",
        R"({"SelectUID": 1, "Items": {"UID": 1}})",
        "[]",
    };
    for (const char* text : bad) {
        Reset();
        fs::remove(root_ / "GameSettingManager.asset.json");
        if (text)
            WriteProfile(text);
        LogCapture log;
        GameSettingManager::LoadGameSetting();
        EXPECT_EQ(Current(), kInitial) << (text ? text : "no asset");
        EXPECT_EQ(log.Count(LogType::Error), 1u) << (text ? text : "no asset");
        // Together with the count above, this rules out an info line next to the error.
        EXPECT_EQ(log.Entries().size(), 1u);
    }
}

TEST_F(GameSettingTest, TheShippedAssetsLoad)
{
    // Starts from the profile made in SetUp and changes just the resources folder, so the data
    // folder stays in the temporary directory.
    auto p = Device::Profile();
    p.resourcesFolder = ZARN_BINARY_DIR "/Resources";
    Device::SetProfile(p);
    LogCapture log;
    auto profile = GameSettingManager::Instance();
    ASSERT_TRUE(profile);
    // The second call has to return the same object, not another copy of the asset.
    EXPECT_EQ(profile, GameSettingManager::Instance());
    EXPECT_FALSE(profile->Items.empty());
    for (const auto& item : profile->Items)
        EXPECT_EQ(item.Android.VersionCode, 1);
    GameSettingManager::LoadGameSetting();
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    // The URL itself may be empty; having a value is enough to show that the selected id matched
    // an item.
    EXPECT_TRUE(Settings::HTTPServerURL.has_value());
    auto environment = EnvironmentManager::Instance();
    ASSERT_TRUE(environment);
    EXPECT_FALSE(environment->IsWX);
}
