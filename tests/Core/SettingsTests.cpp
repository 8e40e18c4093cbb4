#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/Services.h"
#include "App/AppDefine.h"
#include "Engine/Platform/Application.h"
#include "Engine/Device.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/ZarnUtility.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"
#include "Zarn_MainLibrary/Settings.h"

using Engine::Device;
using Engine::DeviceProfile;
using Engine::RuntimePlatform;
using Zarn::Settings;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::ResetForTests();
        Device::ResetForTests();
    }
    void TearDown() override
    {
        Settings::ResetForTests();
        Device::ResetForTests();
    }
    static void UseDevice(RuntimePlatform platform, std::string persistent = "/data/files",
                          std::string cache = "/data/cache", std::string streaming = "/app/assets")
    {
        DeviceProfile p;
        p.platform = platform;
        p.persistentDataPath = std::move(persistent);
        p.temporaryCachePath = std::move(cache);
        p.streamingAssetsPath = std::move(streaming);
        Device::SetProfile(p);
    }
};

} // namespace

TEST_F(SettingsTest, PlatformFolderNames)
{
    struct Case {
        RuntimePlatform platform;
        const char* name;
    } cases[] = {
        {RuntimePlatform::OSXPlayer, "OSXUniversal"},  {RuntimePlatform::WindowsPlayer, "Windows"},
        {RuntimePlatform::IPhonePlayer, "iOS"},        {RuntimePlatform::Android, "Android"},
        {RuntimePlatform::WebGLPlayer, "WebGL"},       {RuntimePlatform::PS4, "PS4"},
        {RuntimePlatform::XboxOne, "XboxOne"},         {RuntimePlatform::OSXEditor, ""},
        {RuntimePlatform::WindowsEditor, ""},          {RuntimePlatform::LinuxEditor, ""},
        {RuntimePlatform::LinuxPlayer, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZarnUtility::GetPlatform(c.platform), c.name) << ToText(c.platform);
        UseDevice(c.platform);
        EXPECT_EQ(ZarnUtility::Platform(), c.name);
        EXPECT_EQ(Settings::PlatformName(), c.name);
    }
}

TEST_F(SettingsTest, FolderGettersJoinTheTextsUnchanged)
{
    UseDevice(RuntimePlatform::Android, "/data/files", "/data/cache", "jar:file:///base.apk!/assets");
    EXPECT_EQ(Settings::PersistentDataPath(), "/data/files/Android/");
    EXPECT_EQ(Settings::PersistentDataURL(), "file:////data/files/Android/");
    EXPECT_EQ(Settings::TemporaryCacheURL(), "file:////data/cache");
    EXPECT_EQ(Settings::StreamingAssetsPath(), "jar:file:///base.apk!/assets/Android/");
    EXPECT_EQ(Settings::StreamingAssetsURL(), Settings::StreamingAssetsPath());
    EXPECT_EQ(ZarnUtility::PersistentDataPath(), "/data/files");
    EXPECT_EQ(ZarnUtility::PersistentDataURL(), "file:///data/files");
    EXPECT_EQ(ZarnUtility::TemporaryCacheURL(), "file:///data/cache");
    EXPECT_EQ(ZarnUtility::StreamingAssetsURL(), "jar:file:///base.apk!/assets");

    UseDevice(RuntimePlatform::LinuxEditor, "C:\\data\\", "", "");
    EXPECT_EQ(Settings::PersistentDataPath(), "C:\\data\\//");
    EXPECT_EQ(Settings::PersistentDataURL(), "file:///C:\\data\\//");
    EXPECT_EQ(Settings::StreamingAssetsPath(), "//");
    UseDevice(RuntimePlatform::Android, "");
    EXPECT_EQ(ZarnUtility::PersistentDataURL(), "file://");
}

TEST_F(SettingsTest, InitialValuesComeBackAfterEveryFieldWasWritten)
{
    Settings::ManualLoadScene = "Scene/ManualLoad/";
    Settings::ScreenMin = {720, 1280};
    Settings::Channel = "HALVO";
    Settings::IsVersionCheck = false;
    Settings::AOTAssemblyNames = std::vector<std::string>{"Zarn"};
    Settings::IsForcedUpdate = true;
    Settings::ApkState = 1;
    Settings::ServState = 2;
    Settings::HTTPServerURL = "";
    Settings::LoginUrl = "http://login";
    Settings::IsCDN = true;
    Settings::IsSimulationWebServer = true;
    Settings::IsSDKLogin = true;
    Settings::ChangeLogoType = 2;
    Settings::CustomLogoIndex = 3;
    Settings::ResetForTests();

    EXPECT_EQ(Settings::ManualLoadScene, "");
    EXPECT_EQ(Settings::ScreenMin, Engine::Vector2(1080, 1920));
    EXPECT_EQ(Settings::Channel, "");
    EXPECT_TRUE(Settings::IsVersionCheck);
    EXPECT_EQ(Settings::AOTAssemblyNames, std::nullopt);
    EXPECT_FALSE(Settings::IsForcedUpdate);
    EXPECT_EQ(Settings::ApkState, 0);
    EXPECT_EQ(Settings::ServState, 0);
    EXPECT_EQ(Settings::HTTPServerURL, std::nullopt); // none, not the empty text
    EXPECT_EQ(Settings::LoginUrl, std::nullopt);
    EXPECT_FALSE(Settings::IsCDN);
    EXPECT_FALSE(Settings::IsSimulationWebServer);
    EXPECT_FALSE(Settings::IsSDKLogin);
    EXPECT_EQ(Settings::ChangeLogoType, 0);
    EXPECT_EQ(Settings::CustomLogoIndex, 0);
}

TEST_F(SettingsTest, ConstantsAndOrientation)
{
    EXPECT_TRUE(Settings::IsEncryptHotFix);
    EXPECT_EQ(Settings::HotFixName, "ZarnHot");
    EXPECT_EQ(Settings::AppHotName, "AppHot");
    EXPECT_EQ(Settings::ConfigName, "Config");
    EXPECT_TRUE(Settings::HotFixUnbound);
    EXPECT_EQ(Settings::HoxFixBundleDir, "Data/ILR/");
    EXPECT_EQ(Settings::DefaultPackage, "DefaultPackage");
    EXPECT_EQ(Settings::ManualLoadTag, "Load");
    EXPECT_EQ(Settings::MainLoadTag, "Main");
    EXPECT_EQ(AppDefine::Channel, "HALVO");

    EXPECT_TRUE(Settings::IsPortrait());
    Settings::ScreenMin = {1920, 1080};
    EXPECT_FALSE(Settings::IsPortrait());
    Settings::ScreenMin = {1080, 1080};
    EXPECT_FALSE(Settings::IsPortrait());
}

TEST_F(SettingsTest, PreferenceUtilitiesSaveEveryWriteAndSurviveARestart)
{
    fs::path root = fs::temp_directory_path() / ("zarn-prefs-" + std::to_string(::getpid()));
    fs::remove_all(root);
    Device::SetProfile(DeviceProfile::ForDataFolder(root.string()));
    Engine::PlayerPrefs::ResetForTests();
    using Zarn::PlayerPrefsUtils;
    EXPECT_EQ(PlayerPrefsUtils::GetString("absent"), "");
    EXPECT_EQ(PlayerPrefsUtils::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefsUtils::GetFloat("absent"), 0.0f);
    EXPECT_EQ(PlayerPrefsUtils::GetInt("ELangType", -1), -1);

    PlayerPrefsUtils::SetInt("ELangType", 7);
    PlayerPrefsUtils::SetString("CONFIG_MD5", "900150983cd24fb0d6963f7d28e17f72");
    PlayerPrefsUtils::SetFloat("volume", 0.75f);
    PlayerPrefsUtils::SetInt("deleted", 1);
    PlayerPrefsUtils::DeleteKey("deleted"); // not saved by itself
    Engine::PlayerPrefs::ResetForTests();   // the player is killed and started again

    EXPECT_EQ(PlayerPrefsUtils::GetInt("ELangType"), 7);
    EXPECT_EQ(PlayerPrefsUtils::GetString("CONFIG_MD5"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(PlayerPrefsUtils::GetFloat("volume"), 0.75f);
    EXPECT_TRUE(PlayerPrefsUtils::HasKey("deleted"));
    PlayerPrefsUtils::DeleteAll();
    EXPECT_FALSE(PlayerPrefsUtils::HasKey("ELangType"));
    Engine::PlayerPrefs::ResetForTests();
    EXPECT_TRUE(PlayerPrefsUtils::HasKey("ELangType"));

    Engine::PlayerPrefs::ResetForTests();
    fs::remove_all(root);
}

TEST_F(SettingsTest, QuitAndClipboardReachTheDevice)
{
    Engine::Services::Restart();
    Zarn::Utils::CopyToClipboard("invite code 42");
    EXPECT_EQ(Device::clipboard(), "invite code 42");
    Zarn::Utils::ApplicationQuit();
    EXPECT_EQ(Device::quitRequests(), 1);
    EXPECT_TRUE(Engine::Runtime::I().quitting());
    Engine::Services::Restart();
}

namespace {

// Runs the body in a child process, as one run of the player, and reports how it ended.
template <class F>
int RunAsPlayer(F&& body)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST_F(SettingsTest, PreferencesSurviveTheProcessEndingByQuitOrByCrash)
{
    fs::path root = fs::temp_directory_path() / ("zarn-prefs-run-" + std::to_string(::getpid()));
    fs::remove_all(root);
    Device::SetProfile(DeviceProfile::ForDataFolder(root.string()));
    Engine::PlayerPrefs::ResetForTests();

    // First run: a saved write, then killed without any chance to flush.
    int status = RunAsPlayer([] {
        Zarn::PlayerPrefsUtils::SetInt("ELangType", 7);
        Engine::PlayerPrefs::SetString("unsaved", "lost");
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    // Second run: sees the first run's saved value; stores more and quits normally.
    status = RunAsPlayer([] {
        if (Zarn::PlayerPrefsUtils::GetInt("ELangType") != 7 || Zarn::PlayerPrefsUtils::HasKey("unsaved"))
            ::_exit(3);
        Engine::PlayerPrefs::SetString("Reporter_msglog", "1"); // kept by the flush at quit
        Zarn::PlayerPrefsUtils::SetFloat("volume", 0.5f);
        Zarn::Utils::ApplicationQuit();
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(Zarn::PlayerPrefsUtils::GetInt("ELangType"), 7);
    EXPECT_EQ(Zarn::PlayerPrefsUtils::GetString("Reporter_msglog"), "1");
    EXPECT_EQ(Zarn::PlayerPrefsUtils::GetFloat("volume"), 0.5f);
    EXPECT_FALSE(Zarn::PlayerPrefsUtils::HasKey("unsaved"));
    Engine::PlayerPrefs::ResetForTests();
    fs::remove_all(root);
}
