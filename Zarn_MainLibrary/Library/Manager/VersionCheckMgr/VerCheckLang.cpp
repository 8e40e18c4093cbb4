/*
 * Supplies the texts shown during start-up, in the player's language. The first lookup builds the
 * table from a resource and settles the language; later ones only read. Each text method passes
 * its key and a built-in Chinese text to GetLang, which uses the latter when the table has no such
 * row, so the texts work even without the resource. SetText puts a text on a label and sends it
 * through ArabicText where needed.
 */
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "Engine/Device.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Resources/TextAsset.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

namespace Zarn {
namespace {

using Table = std::unordered_map<std::string, VerLangConfig>;

// Fills the table as far as it can and does not throw for unreadable text: a missing resource is
// passed over silently, an unreadable one is logged, and both leave the table empty so that the
// built-in texts serve.
void Load(Table& table)
{
    auto asset = Engine::Resources::Load<Engine::TextAsset>(VerCheckLang::ResourcePath);
    if (!asset)
        return;
    std::vector<VerLangConfig> rows;
    try {
        rows = Engine::Json::ToObject<std::vector<VerLangConfig>>(asset->text);
    } catch (const std::exception& e) {
        CLog::Error("启动文本表无法读取, 使用内置文本:", e.what());
        return;
    }
    for (auto& row : rows) {
        // The key is copied because the row is moved into the call below, and the error line still
        // needs the key afterwards.
        std::string id = row.id;
        if (!table.emplace(id, std::move(row)).second)
            CLog::Error("启动文本表中的键重复, 保留第一行:", id);
    }
}

// Used only when no language is stored. A device language other than the two Chinese ones listed
// gets English, even if the table has a column for it.
VerCheckLang::EVLangType DeviceLanguage()
{
    switch (Engine::Device::Profile().systemLanguage) {
    case Engine::SystemLanguage::Chinese:
    case Engine::SystemLanguage::ChineseSimplified:
        return VerCheckLang::EVLangType::ZH_CN;
    default:
        return VerCheckLang::EVLangType::EN;
    }
}

// The enum's number is the index, so the array must keep the order of EVLangType: 2 gives en. The
// number may come from the stored preference, which is cast unchecked, hence the range test: 14 is
// past the last column, 13, and gives null.
const std::string* Column(const VerLangConfig& row, VerCheckLang::EVLangType type)
{
    const std::string* columns[] = {&row.zh_cn, &row.zh_tw, &row.en, &row.ja, &row.ko, &row.vn, &row.th,
                                    &row.ar,    &row.tr,    &row.fr, &row.de, &row.it, &row.es, &row.pt};
    auto i = static_cast<int32_t>(type);
    return i >= 0 && i < static_cast<int32_t>(std::size(columns)) ? columns[i] : nullptr;
}

} // namespace

const std::unordered_map<std::string, VerLangConfig>& VerCheckLang::dicVerLang()
{
    // An existing table, even an empty one, ends the work here: a failed load is not repeated, and
    // the stored language is not read again.
    if (m_dicVerLang)
        return *m_dicVerLang;
    // The table counts as built from here on, whatever the resource holds.
    m_dicVerLang = std::make_unique<Table>();
    Load(*m_dicVerLang);
    // -1 stands for "nothing stored". The device's language is then used for this run but not
    // written to the preferences here.
    if (PlayerPrefsUtils::GetInt(LanguageKey, -1) == -1)
        defaultLangType = DeviceLanguage();
    else
        defaultLangType = static_cast<EVLangType>(PlayerPrefsUtils::GetInt(LanguageKey, 2));
    return *m_dicVerLang;
}

std::string VerCheckLang::GetLang(std::string_view key, std::string_view defVal)
{
    const auto& table = dicVerLang();
    auto it = table.find(std::string(key));
    // The default covers a missing row only. A row whose column is empty gives an empty text, and
    // so does a language number without a column.
    if (it == table.end())
        return std::string(defVal);
    const std::string* column = Column(it->second, defaultLangType);
    if (!column)
        return {};
    // The table writes a line break as a backslash and an n.
    std::string text;
    text.reserve(column->size());
    for (size_t i = 0; i < column->size(); ++i) {
        // The four characters a, backslash, n, b become three, with a line break in the middle. A
        // backslash before another character, or at the very end, is kept. Built-in defaults
        // return earlier and need no such step, since their line breaks are real ones.
        if ((*column)[i] == '\\' && i + 1 < column->size() && (*column)[i + 1] == 'n') {
            text.push_back('\n');
            ++i;
        } else {
            text.push_back((*column)[i]);
        }
    }
    return text;
}

void VerCheckLang::SetText(const Engine::Ref<Engine::UI::Text>& text, std::string textValue, bool isSpecialCharacter,
                           bool isForceRight, bool isCheckAr)
{
    if (!text)
        throw std::invalid_argument("VerCheckLang.SetText: no text label");
    // With isCheckAr set, only Arabic goes through ArabicText; without it, every text that is not
    // empty does, whatever the language. The language is settled by the first table lookup, which
    // this method does not trigger, so a text should be fetched before the first call.
    if ((isCheckAr && defaultLangType != EVLangType::AR) || textValue.empty()) {
        text->setText(std::move(textValue));
        return;
    }
    auto& arabic = GetAddComponent<ArabicText>(Engine::Ref<Engine::SceneObject>(&text->gameObject()));
    arabic.SetText(std::move(textValue), isSpecialCharacter, isForceRight);
}

void VerCheckLang::ResetForTests()
{
    // Dropping the table makes the next lookup load it and choose the language anew.
    m_dicVerLang.reset();
    defaultLangType = EVLangType::EN;
}

std::string VerCheckLang::InitRes() { return GetLang("InitRes", "初始化资源"); }
std::string VerCheckLang::CheckResInfo() { return GetLang("CheckResInfo", "检测资源信息"); }
std::string VerCheckLang::Confirm() { return GetLang("Confirm", "确定"); }
std::string VerCheckLang::Cancel() { return GetLang("Cancel", "取消"); }
std::string VerCheckLang::ErrorTitle() { return GetLang("ErrorTitle", "错误提示"); }
std::string VerCheckLang::Request_Version_Error()
{
    return GetLang("Request_Version_Error",
                   "请求服务器信息失败，可能因为你的网络情况不佳，请检查网络设置，点击确定尝试重新请求!!!");
}
std::string VerCheckLang::Version_Platform_Error()
{
    return GetLang("Version_Platform_Error", "服务器平台配置错误，点击确定尝试重新请求!!!");
}
std::string VerCheckLang::Version_Low() { return GetLang("Version_Low", "当前版本过低，请前往平台更新最新版本!"); }
// GetLang fills in no placeholders: {0}, {1} and {2} reach the caller as they stand, here and in
// the texts below.
std::string VerCheckLang::Version_Update() { return GetLang("Version_Update", "正在更新资源 {0}/{1} 速度:{2}/秒"); }
std::string VerCheckLang::Version_Update_Complate() { return GetLang("Version_Update_Complate", "更新完成!!"); }
std::string VerCheckLang::Version_Update_Error()
{
    return GetLang("Version_Update_Error", "下载文件失败，可能网络情况不佳,正在重新下载！！！\n{0}");
}
std::string VerCheckLang::Version_Update_SaveError()
{
    return GetLang("Version_Update_SaveError", "保存文件失败，可能存储空间不足！！！");
}
std::string VerCheckLang::Version_Update_MD5Error()
{
    return GetLang("Version_Update_MD5Error", "文件MD5效验失败，正在重新下载\n{0}");
}
std::string VerCheckLang::Version_Update_Confirm_Title() { return GetLang("Version_Update_Confirm_Title", "资源下载"); }
std::string VerCheckLang::Version_Update_Confirm_Content()
{
    return GetLang("Version_Update_Confirm_Content", "有资源需要下载,大小{0},\n现在是否开始下载？");
}
// The row is found by the key string, which here differs from the method's name: the table's id
// has to be "Config_Init", and "Config_Error" for the next one.
std::string VerCheckLang::ConfigInit() { return GetLang("Config_Init", "初始化配置文件"); }
std::string VerCheckLang::ConfigInit_Error()
{
    return GetLang("Config_Error", "初始化配置文件失败,可能文件已损坏,请重新安装应用!");
}
std::string VerCheckLang::Repair() { return GetLang("Repair", "无法进入?修复"); }
std::string VerCheckLang::Repair_Confirm_Content()
{
    return GetLang("Repair_Confirm_Content", "进入失败，可尝试进行修复，是否进行修复?\n修复完成后需要重新启动应用。");
}
std::string VerCheckLang::Repair_Succ_Content() { return GetLang("Repair_Succ_Content", "修复完成，请重新启动应用"); }

} // namespace Zarn
