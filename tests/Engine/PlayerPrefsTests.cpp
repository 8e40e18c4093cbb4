/*
 * Tests the preference store, both directly on a file and through the application-wide
 * PlayerPrefs, together with the device profile that tells where that file lies. Values are set in
 * memory and reach the file at a save, a flush, a quit or the shutdown. To see what was really
 * written, the tests open a second store on the same file or call PlayerPrefs::ResetForTests,
 * after which values are read from the file again. The scene runtime takes part because components
 * may store values while the application ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Engine/Services.h"
#include "Engine/Platform/Application.h"
#include "Engine/Device.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Platform/TextEditor.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Points the device at a data folder of the test's own, so preferences of other tests or of the
// user are not touched.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("zarn-device-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is removed but not made again; a test that writes files itself has to create
        // the folders first.
        fs::remove_all(root_);
        Engine::Services::Restart();
        Device::SetProfile(DeviceProfile::ForDataFolder(root_.string()));
    }
    void TearDown() override
    {
        Engine::Services::Restart();
        fs::remove_all(root_);
    }
    // Read from the current profile at each call, so it follows a profile set later in a test.
    fs::path prefsFile() const { return Device::Profile().preferencesFile; }

    fs::path root_;
};

// Writes during the quit handlers; the value reaches the file only if the flush comes after them.
struct StoresOnQuit : Component {
    void OnApplicationQuit() override { PlayerPrefs::SetString("quit", "seen"); }
};

} // namespace

TEST_F(DeviceTest, ValuesAreTypedAndDefaultsApply)
{
    // Works in memory here: nothing in this test saves.
    PreferenceStore store("");
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetFloat("none"), 0.0f);
    EXPECT_EQ(store.GetString("none", "d"), "d");
    EXPECT_EQ(store.GetInt("none", -1), -1);
    store.SetInt("n", 7);
    store.SetFloat("f", 0.25f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("n"), 7);
    EXPECT_EQ(store.GetFloat("f"), 0.25f);
    EXPECT_EQ(store.GetString("s"), "text");
    // A value of another type reads as absent; setting replaces the type.
    EXPECT_EQ(store.GetString("n", "d"), "d");
    // The stored 0.25 is not converted to 0; the caller's default 3 comes back.
    EXPECT_EQ(store.GetInt("f", 3), 3);
    store.SetString("n", "now text");
    EXPECT_EQ(store.GetInt("n", 5), 5);
    EXPECT_TRUE(store.HasKey("n"));
    store.DeleteKey("n");
    EXPECT_FALSE(store.HasKey("n"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("s") || store.HasKey("f"));
}

TEST_F(DeviceTest, SavedValuesSurviveARestartAndUnsavedOnesDoNot)
{
    {
        // The inner block ends this store's life without a second save, standing in for a process
        // that stops. Its destructor must not write, or "unsaved" would turn up below.
        PreferenceStore store(prefsFile());
        store.SetString("ELangType-name", "\xE4\xB8\xAD\xE6\x96\x87 \"quoted\"\n");
        store.SetInt("ELangType", 7);
        store.SetInt("min", INT32_MIN);
        store.SetFloat("f", 0.1f);
        // JSON has no number for NaN or infinity, so these two check that the file can carry them
        // in another form.
        store.SetFloat("nan", NAN);
        store.SetFloat("inf", -INFINITY);
        ASSERT_TRUE(store.Save());
        store.SetInt("unsaved", 1); // lost with the process
    }
    PreferenceStore again(prefsFile());
    EXPECT_EQ(again.GetString("ELangType-name"), "\xE4\xB8\xAD\xE6\x96\x87 \"quoted\"\n");
    EXPECT_EQ(again.GetInt("ELangType"), 7);
    EXPECT_EQ(again.GetInt("min"), INT32_MIN);
    // Exact equality is meant: the written digits must lead back to the same float.
    EXPECT_EQ(again.GetFloat("f"), 0.1f);
    // NaN is unequal to itself, so EXPECT_EQ could not succeed here.
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetFloat("inf"), -INFINITY);
    EXPECT_FALSE(again.HasKey("unsaved"));
    // Loading fills the store without marking it as changed.
    EXPECT_FALSE(again.dirty());
    // Only the store's own file is left: the temporary file was renamed into place.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(prefsFile().parent_path()))
        files.push_back(e.path());
    EXPECT_EQ(files, std::vector<fs::path>{prefsFile()});
}

TEST_F(DeviceTest, PreferencesLiveOutsideThePersistentFolder)
{
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Save();
    fs::remove_all(Application::persistentDataPath()); // what the repair action may do
    // Drops the values held in memory. Without this the check below would pass even if the file
    // had been deleted with the folder.
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// "pending" is set but not saved, and the component adds "quit" while Quit runs. Both are found
// after the reset, so one flush after the handlers covers earlier and late values.
TEST_F(DeviceTest, QuitFlushesTheStoreAfterTheQuitHandlers)
{
    SceneObject::Create("listener").AddComponent<StoresOnQuit>();
    Runtime::I().Step();
    PlayerPrefs::SetInt("pending", 3);
    // Deleting an absent key must neither fail nor clear the pending change.
    PlayerPrefs::DeleteKey("never there");
    Application::Quit();
    // The device counts the request and the process goes on, which is what lets the test look at
    // the result.
    EXPECT_EQ(Device::quitRequests(), 1);
    EXPECT_TRUE(Runtime::I().quitting());
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("pending"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("quit"), "seen");
}

// The end of the process tears the whole scene down after the quit handlers, kept objects
// too, and keeps what the teardown stores.
TEST_F(DeviceTest, ShutdownDestroysEverythingAfterQuitAndKeepsWhatItStores)
{
    // Reports through a pointer that is set after AddComponent returns, so the handlers here must
    // not run before that. The vector lives in the test body and Shutdown destroys the component
    // while it still exists.
    struct StoresOnDestroy : Component {
        std::vector<std::string>* seen = nullptr;
        void OnApplicationQuit() override { seen->push_back("quit"); }
        void OnDisable() override { seen->push_back("disable"); }
        void OnDestroy() override
        {
            seen->push_back("destroy");
            PlayerPrefs::SetString("disposed", "yes");
        }
    };
    std::vector<std::string> seen;
    auto& manager = SceneObject::Create("__Manager__");
    SceneObject::DontDestroyOnLoad(manager);
    manager.AddComponent<StoresOnDestroy>().seen = &seen;
    // A Ref turns empty once its object is destroyed; it shows below that an ordinary child went
    // the same way as the kept object.
    Ref<SceneObject> child(SceneObject::Create("child", &SceneObject::Create("scene root")));
    Runtime::I().Step();
    Runtime::I().Shutdown();
    EXPECT_EQ(seen, (std::vector<std::string>{"quit", "disable", "destroy"}));
    EXPECT_FALSE(SceneObject::Find("__Manager__"));
    EXPECT_FALSE(child);
    // "disposed" was set in OnDestroy, later than the quit handlers, so a flush before the
    // teardown alone would have lost it.
    PlayerPrefs::ResetForTests();
    EXPECT_EQ(PlayerPrefs::GetString("disposed"), "yes");
}

TEST_F(DeviceTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    // Builds a file with the single entry "a". The value goes in as raw JSON: entry("int", "1.5")
    // ends in "value":1.5, and a text has to bring its own quotes.
    auto entry = [](const std::string& type, const std::string& value) {
        return R"({"version":1,"entries":{"a":{"type":")" + type + R"(","value":)" + value + "}}}";
    };
    // Rows range from broken JSON to well-formed JSON of the wrong shape. 1e39 fits a double but
    // not a float and is refused as an entry, while 1e400 fits neither and already fails in the
    // JSON parser.
    struct Case {
        std::string text;
        const char* mentions;
    } bad[] = {
        {R"({"version":1,"entries":{"a":{"type":"int","value":)", "JSON text"}, // cut short
        {entry("int", "3000000000"), "entries.a.value: 3000000000 is out of range"},
        {entry("int", "1.5"), "entries.a.value: expected an integer, found 1.5"},
        {entry("int", "true"), "entries.a.value: expected an integer, found true"},
        {entry("string", "2"), "entries.a.value: expected a text, found 2"},
        {entry("float", "1e39"), "entries.a.value: 1e+39 is out of range"},
        {entry("float", "1e400"), "number overflow"},
        {entry("float", "\"fast\""), "not a float: fast"},
        {entry("int", std::string(300, '[') + std::string(300, ']')), "nested deeper than 256 levels"},
        {R"({"version":1,"entries":{"a":{"value":1}}})", "entries.a.type: missing"},
        {R"({"version":1,"entries":[]})", "entries: expected an object"},
        {R"({"version":2,"entries":{}})", "not a preference file of this version"},
        {R"({"version":8E46,"entries":{}})", "version: expected an integer, found 8e+46"},
        {R"({"version":1.0,"entries":{}})", "version: expected an integer, found 1.0"},
    };
    fs::create_directories(prefsFile().parent_path());
    fs::path aside = prefsFile();
    // Appends to the file name itself; the / operator would name a file inside a folder.
    aside += ".corrupt";
    // The path is the same in every round, so from the second row on the copy put aside has to
    // replace the previous one.
    for (const auto& [text, mentions] : bad) {
        std::ofstream(prefsFile(), std::ios::trunc) << text;
        // A fresh capture per row, opened before the store because the constructor does the
        // reading and logs the error.
        LogCapture log;
        PreferenceStore store(prefsFile());
        EXPECT_FALSE(store.HasKey("a")) << text;
        ASSERT_EQ(log.Count(LogType::Error), 1u) << text;
        EXPECT_NE(log.Texts(LogType::Error)[0].find(mentions), std::string::npos) << log.Texts(LogType::Error)[0];
        EXPECT_EQ(IO::ReadFile(aside).value(), text);
        // The store must stay usable after the failure: a new value is saved over the bad file and
        // read back by another store.
        store.SetInt("b", 2);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(PreferenceStore(prefsFile()).GetInt("b"), 2);
    }
}

TEST_F(DeviceTest, AFailedSaveNamesTheFileAndStaysPending)
{
    // Needed because SetUp leaves the root folder missing, and the stream below does not create
    // it.
    fs::create_directories(root_);
    std::ofstream(root_ / "blocker") << "x";
    fs::path file = root_ / "blocker" / "prefs.json"; // its folder is a file
    PreferenceStore store(file);
    store.SetInt("k", 1);
    auto saved = store.Save();
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find(file.string()), std::string::npos) << saved.error();
    // A failed save must not count as done. The change stays marked, so the flush tries again and
    // fails again.
    EXPECT_TRUE(store.dirty());
    EXPECT_FALSE(store.Flush());

    // The application's store logs the failure as one error line, at a save and at the quit.
    DeviceProfile p = Device::Profile();
    p.preferencesFile = file.string();
    Device::SetProfile(p);
    // Comes after the new profile so that the next use of PlayerPrefs picks up the file that
    // cannot be written.
    PlayerPrefs::ResetForTests();
    LogCapture log;
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Save();
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    // Flush returns no result to the test; the second log line proves that the value was still
    // pending after the failed Save.
    PlayerPrefs::Flush();
    EXPECT_EQ(log.Count(LogType::Error), 2u);
}

// Application and SystemInfo answer from the profile set here, and requests such as opening an
// address or copying text are recorded by the device for the test to read.
TEST_F(DeviceTest, ApplicationReadsTheProfileAndRecordsRequests)
{
    DeviceProfile p = DeviceProfile::ForDataFolder("/data/app");
    p.platform = RuntimePlatform::LinuxEditor;
    p.systemLanguage = SystemLanguage::ChineseSimplified;
    p.internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    p.deviceModel = "Test Phone";
    p.systemMemorySize = 2048;
    Device::SetProfile(p);
    EXPECT_TRUE(Application::isEditor());
    EXPECT_EQ(Application::persistentDataPath(), "/data/app/files");
    EXPECT_EQ(Application::temporaryCachePath(), "/data/app/cache");
    EXPECT_STREQ(ToText(Application::systemLanguage()), "ChineseSimplified");
    EXPECT_STREQ(ToText(Application::internetReachability()), "ReachableViaCarrierDataNetwork");
    EXPECT_EQ(SystemInfo::deviceModel(), "Test Phone");
    EXPECT_EQ(SystemInfo::systemMemorySize(), 2048);

    Application::OpenURL("https://example.invalid/download");
    EXPECT_EQ(Device::openedURLs(), std::vector<std::string>{"https://example.invalid/download"});
    TextEditor editor;
    editor.text = "copied";
    editor.Copy(); // nothing selected yet
    EXPECT_EQ(Device::clipboard(), "");
    // Copy takes the selection, so the same call that left the clipboard empty now delivers the
    // text.
    editor.SelectAll();
    editor.Copy();
    EXPECT_EQ(Device::clipboard(), "copied");
}
