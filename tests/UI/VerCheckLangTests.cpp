// The start-up text table: the shipped table, the choice of the start-up language, line breaks,
// defaults, and labels written plain or right to left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Resources/TextAsset.h"
#include "Engine/UI/Text.h"
#include "UITestSupport.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

using namespace UITests;
using Zarn::VerCheckLang;
using Lang = Zarn::VerCheckLang::EVLangType;

namespace {

namespace fs = std::filesystem;

// Asks VerCheckLang for its start-up texts and compares them with the shipped table, with small
// tables written to a temporary folder, and with the built-in defaults. VerCheckLang is used
// through static functions, and its table and language are fixed by the first text asked for. So a
// check runs in a set order: reset, then set the device language, stored choice or resources
// folder, then ask for a text. The fixture resets before and after a test, so that no table or
// language reaches the next one.
class VerCheckLangTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        VerCheckLang::ResetForTests();
    }
    void TearDown() override
    {
        VerCheckLang::ResetForTests();
        // The folder is set by UseTable alone, so tests on the shipped table have nothing to
        // remove.
        if (!folder.empty())
            fs::remove_all(folder);
        UITest::TearDown();
    }

    // Built-in resources holding only this table text.
    void UseTable(const std::string& json)
    {
        // The process id keeps test processes running at the same time apart. Within one process
        // the path stays the same, so a second call overwrites the earlier table.
        folder = fs::temp_directory_path() / ("zarn-verlang-" + std::to_string(::getpid()));
        fs::create_directories(folder / "VersionCheck");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything loads it.
        std::ofstream(folder / "VersionCheck/VerCheckLang.json") << json;
        auto profile = Engine::Device::Profile();
        profile.resourcesFolder = folder.string();
        Engine::Device::SetProfile(profile);
        // Comes after the profile change, so that the next load looks in the new folder.
        // VerCheckLang itself is not reset here: a caller that has already asked for a text must
        // reset it first.
        Engine::Resources::ResetForTests();
    }

    // Has an effect on the texts only before the first one is asked for, since the language is
    // then fixed until a reset.
    static void SetDeviceLanguage(Engine::SystemLanguage language)
    {
        auto profile = Engine::Device::Profile();
        profile.systemLanguage = language;
        Engine::Device::SetProfile(profile);
    }

    static Engine::UI::Text& NewLabel() { return SceneObject::Create("Label").AddComponent<Engine::UI::Text>(); }

    fs::path folder;
};

// Every text property with its key and built-in default.
struct Property {
    // The table key, which can differ from the function's name: "Config_Error" is read by
    // ConfigInit_Error.
    const char* key;
    std::function<std::string()> get;
    // What the function returns when the table has no row for the key. It holds real line breaks.
    std::string defaultText;
};

std::vector<Property> Properties()
{
    return {
        {"InitRes", VerCheckLang::InitRes, "初始化资源"},
        {"CheckResInfo", VerCheckLang::CheckResInfo, "检测资源信息"},
        {"Confirm", VerCheckLang::Confirm, "确定"},
        {"Cancel", VerCheckLang::Cancel, "取消"},
        {"ErrorTitle", VerCheckLang::ErrorTitle, "错误提示"},
        {"Request_Version_Error", VerCheckLang::Request_Version_Error,
         "请求服务器信息失败，可能因为你的网络情况不佳，请检查网络设置，点击确定尝试重新请求!!!"},
        {"Version_Platform_Error", VerCheckLang::Version_Platform_Error, "服务器平台配置错误，点击确定尝试重新请求!!!"},
        {"Version_Low", VerCheckLang::Version_Low, "当前版本过低，请前往平台更新最新版本!"},
        {"Version_Update", VerCheckLang::Version_Update, "正在更新资源 {0}/{1} 速度:{2}/秒"},
        {"Version_Update_Complate", VerCheckLang::Version_Update_Complate, "更新完成!!"},
        {"Version_Update_Error", VerCheckLang::Version_Update_Error, "下载文件失败，可能网络情况不佳,正在重新下载！！！\n{0}"},
        {"Version_Update_SaveError", VerCheckLang::Version_Update_SaveError, "保存文件失败，可能存储空间不足！！！"},
        {"Version_Update_MD5Error", VerCheckLang::Version_Update_MD5Error, "文件MD5效验失败，正在重新下载\n{0}"},
        {"Version_Update_Confirm_Title", VerCheckLang::Version_Update_Confirm_Title, "资源下载"},
        {"Version_Update_Confirm_Content", VerCheckLang::Version_Update_Confirm_Content,
         "有资源需要下载,大小{0},\n现在是否开始下载？"},
        {"Config_Init", VerCheckLang::ConfigInit, "初始化配置文件"},
        {"Config_Error", VerCheckLang::ConfigInit_Error, "初始化配置文件失败,可能文件已损坏,请重新安装应用!"},
        {"Repair", VerCheckLang::Repair, "无法进入?修复"},
        {"Repair_Confirm_Content", VerCheckLang::Repair_Confirm_Content,
         "进入失败，可尝试进行修复，是否进行修复?\n修复完成后需要重新启动应用。"},
        {"Repair_Succ_Content", VerCheckLang::Repair_Succ_Content, "修复完成，请重新启动应用"},
    };
}

} // namespace

TEST_F(VerCheckLangTest, TheShippedTableHasEveryKeyInEveryLanguageWithItsPlaceholders)
{
    const auto& table = VerCheckLang::dicVerLang();
    // Twenty rows, together with finding all twenty distinct keys below, means the table has no
    // key beyond those listed.
    EXPECT_EQ(table.size(), 20u);
    for (const auto& p : Properties()) {
        SCOPED_TRACE(p.key);
        auto it = table.find(p.key);
        // Must stop the test on failure, because the next line reads through the iterator.
        ASSERT_NE(it, table.end());
        const auto& r = it->second;
        const std::string* columns[] = {&r.zh_cn, &r.zh_tw, &r.en, &r.ja, &r.ko, &r.vn, &r.th,
                                        &r.ar,    &r.tr,    &r.fr, &r.de, &r.it, &r.es, &r.pt};
        for (const std::string* text : columns) {
            EXPECT_FALSE(text->empty());
            // The table spells a line break as a backslash and an n, while the default has a real
            // newline, hence the swap for that mark. The comparison works both ways:
            // Version_Update_Error needs {0} and a break in all fourteen columns, and a stray {1}
            // fails too.
            for (const char* mark : {"{0}", "{1}", "{2}", "\\n"})
                EXPECT_EQ(text->find(mark) != std::string::npos, p.defaultText.find(mark[0] == '\\' ? "\n" : mark) != std::string::npos)
                    << *text << " / " << mark;
        }
    }
    // In Simplified Chinese the table says what the built-in defaults say.
    VerCheckLang::ResetForTests();
    SetDeviceLanguage(Engine::SystemLanguage::ChineseSimplified);
    for (const auto& p : Properties())
        EXPECT_EQ(p.get(), p.defaultText) << p.key;
}

TEST_F(VerCheckLangTest, TheLanguageIsTheStoredOneElseTheDevicesAndIsChosenOncePerRun)
{
    struct Case {
        // No value means the preference was never written, which differs from a stored -1.
        std::optional<int> stored;
        Engine::SystemLanguage device;
        Lang expected;
    };
    // A stored -1 counts as no choice, so the device decides: Chinese and ChineseSimplified give
    // ZH_CN, the other device languages here give EN, even ChineseTraditional. A stored 7 or 3
    // wins over the device, and 20 is taken as it is, with no range check.
    const Case cases[] = {
        {std::nullopt, Engine::SystemLanguage::Chinese, Lang::ZH_CN},
        {std::nullopt, Engine::SystemLanguage::ChineseSimplified, Lang::ZH_CN},
        {std::nullopt, Engine::SystemLanguage::ChineseTraditional, Lang::EN},
        {std::nullopt, Engine::SystemLanguage::English, Lang::EN},
        {std::nullopt, Engine::SystemLanguage::Arabic, Lang::EN},
        {-1, Engine::SystemLanguage::Chinese, Lang::ZH_CN},
        {7, Engine::SystemLanguage::Chinese, Lang::AR},
        {3, Engine::SystemLanguage::English, Lang::JA},
        {20, Engine::SystemLanguage::English, static_cast<Lang>(20)},
    };
    for (const auto& c : cases) {
        VerCheckLang::ResetForTests();
        // Drops the value stored by the case before, which would otherwise win over the device
        // language.
        Engine::PlayerPrefs::ResetForTests();
        if (c.stored)
            Zarn::PlayerPrefsUtils::SetInt("ELangType", *c.stored);
        SetDeviceLanguage(c.device);
        EXPECT_EQ(VerCheckLang::LangType(), Lang::EN) << "EN before the table is built";
        // Called for its side effect: asking for a text builds the table and picks the language.
        VerCheckLang::Confirm();
        EXPECT_EQ(VerCheckLang::LangType(), c.expected) << (c.stored ? *c.stored : -2);
    }
    VerCheckLang::ResetForTests();
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 3);
    EXPECT_EQ(VerCheckLang::Cancel(), "キャンセル");
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 9);
    EXPECT_EQ(VerCheckLang::Cancel(), "キャンセル") << "a later choice waits for the next run";
}

TEST_F(VerCheckLangTest, LineBreaksDefaultsAndLanguagesOutsideTheTable)
{
    // In this raw string the JSON \\n stands for a backslash and an n, the form that becomes a
    // line break. The rows also cover a repeated key and a row with a single language.
    UseTable(R"([{"id": "Confirm", "zh_cn": "A\\nB", "zh_tw": "", "en": "OK\\n\\n", "ja": "", "ko": "", "vn": "",
                  "th": "", "ar": "", "tr": "", "fr": "", "de": "", "it": "", "es": "", "pt": ""},
                 {"id": "Confirm", "zh_cn": "second", "en": "second"},
                 {"id": "Cancel", "en": "back\\slash"}])");
    // Must exist before the first text is asked for, since the repeated key is reported while the
    // table is built.
    Engine::LogCapture log;
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 0);
    EXPECT_EQ(VerCheckLang::Confirm(), "A\nB");
    EXPECT_TRUE(log.Contains("Confirm")) << "a repeated key is reported; the first row stays";
    EXPECT_EQ(VerCheckLang::Repair_Confirm_Content(), "进入失败，可尝试进行修复，是否进行修复?\n修复完成后需要重新启动应用。");
    // The row exists, so the default is not used, unlike for Repair_Confirm_Content, which has no
    // row at all.
    EXPECT_EQ(VerCheckLang::Cancel(), "") << "a row without the column gives the empty text";

    VerCheckLang::ResetForTests();
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 2);
    // Both breaks are replaced, not just the first, and the lone backslash in the next text
    // survives.
    EXPECT_EQ(VerCheckLang::Confirm(), "OK\n\n");
    EXPECT_EQ(VerCheckLang::Cancel(), "back\\slash");

    VerCheckLang::ResetForTests();
    // The fourteen columns are numbered from 0, so 14 is one past the last.
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 14);
    EXPECT_EQ(VerCheckLang::Confirm(), "") << "a language outside the table";
    EXPECT_EQ(VerCheckLang::ErrorTitle(), "错误提示") << "keys the table lacks keep their defaults";
}

TEST_F(VerCheckLangTest, AMissingOrUnreadableTableGivesTheDefaults)
{
    // An empty file, a row whose id is a number, and text that is not JSON.
    for (const char* table : {"", "[{\"id\": 5}]", "not json"}) {
        VerCheckLang::ResetForTests();
        UseTable(table);
        Engine::LogCapture log;
        // English is chosen, yet the text below is Chinese: the defaults do not depend on the
        // language.
        SetDeviceLanguage(Engine::SystemLanguage::English);
        EXPECT_EQ(VerCheckLang::Confirm(), "确定") << table;
        EXPECT_EQ(VerCheckLang::LangType(), Lang::EN) << "the language is still chosen";
    }
    VerCheckLang::ResetForTests();
    auto profile = Engine::Device::Profile();
    // A folder that was never created, so here the file itself is missing rather than unreadable.
    profile.resourcesFolder = (folder / "nothing-here").string();
    Engine::Device::SetProfile(profile);
    Engine::Resources::ResetForTests();
    EXPECT_EQ(VerCheckLang::Version_Update(), "正在更新资源 {0}/{1} 速度:{2}/秒");
}

TEST_F(VerCheckLangTest, SetTextWritesPlainOrRightToLeft)
{
    const std::string arabic = "\xD8\xA8\xD9\x83";
    struct Case {
        int language;
        std::string value;
        bool isCheckAr;
        bool throughArabicText;
    };
    // With isCheckAr set, ArabicText is used when the language is 7 and the value is not empty;
    // Arabic letters under language 3 stay plain. With it off, the language is not asked, so even
    // "abc" under 2 goes through, while an empty value stays plain.
    const Case cases[] = {
        {7, arabic, true, true},  {3, arabic, true, false}, {7, "", true, false},
        {3, "", false, false},    {3, arabic, false, true}, {2, "abc", false, true},
    };
    for (const auto& c : cases) {
        VerCheckLang::ResetForTests();
        Zarn::PlayerPrefsUtils::SetInt("ELangType", c.language);
        // Fixes the language from the stored value; until a text is asked for, LangType would
        // still say EN.
        VerCheckLang::Confirm();
        auto& label = NewLabel();
        // Gives the empty-value cases something to replace, so a SetText that did nothing would
        // fail.
        label.setText("before");
        VerCheckLang::SetText(&label, c.value, false, false, c.isCheckAr);
        auto laidOut = label.gameObject().GetComponent<ArabicText>();
        EXPECT_EQ(static_cast<bool>(laidOut), c.throughArabicText) << c.language << " '" << c.value << "'";
        if (laidOut)
            EXPECT_EQ(laidOut->originalText, c.value);
        else
            EXPECT_EQ(label.text(), c.value);
    }
    EXPECT_THROW(VerCheckLang::SetText(nullptr, "x"), std::invalid_argument);
}
