// ZarnHot: the sample game's hot-fix code. The host calls "ZarnHot.Main" ("Start" once,
// "Update" every frame), "ZarnHot.ILRMainCall" (back key, focus, quit, language lookups) and
// "ZarnHot.CLog" (the game's own log switch). The game reaches the framework through the app's
// manager registry: its tables through the configuration store, its screens through the UI
// manager, the start-up screen through the start-up check manager, which it closes.
#include <map>
#include <stdexcept>
#include <string>

#include "App/Mgr.h"
#include "Engine/Modules/TypeRegistry.h"
#include "Engine/UI/Text.h"
#include "Samples/ZarnHot/ZarnHot.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"

namespace ZarnHot {

// ---- Log switch ---------------------------------------------------------------------------

void CLog::SetIsShowLog(bool show) { isShowLog = show; }

void CLog::Log(const std::string& text)
{
    if (isShowLog)
        Zarn::CLog::Log("[ZarnHot] " + text);
}

// ---- Configuration ------------------------------------------------------------------------

std::vector<std::shared_ptr<HeroConfig>> HeroConfig::All()
{
    auto store = ZarnApp::Mgr::Sqlite.get();
    if (!store || !store->Connection())
        throw std::logic_error("ZarnHot: the configuration store is not open");
    auto rows = store->Connection()->CreateCommand("SELECT Id, Name, Title, Skills, Upgrades FROM Heroes ORDER BY Id")
                    .ExecuteQuery();
    if (!rows)
        throw std::runtime_error("ZarnHot: the heroes table: " + rows.error());
    const auto* type = ZarnApp::Mgr::ILR->GetAssemblyType("ZarnHot.HeroConfig");
    std::vector<std::shared_ptr<HeroConfig>> heroes;
    for (const auto& row : rows->rows)
        heroes.push_back(Zarn::ConfigUtils::ToObject(type, row).As<HeroConfig>());
    return heroes;
}

// ---- Entry --------------------------------------------------------------------------------

namespace {

std::string Describe(const HeroConfig& hero)
{
    return std::to_string(hero.Id) + " " + hero.Name + ": " + hero.Title->Text + ", " +
           std::to_string(hero.Skills.size()) + " skills, " + std::to_string(hero.Upgrades.size()) + " upgrades";
}

void SetText(const Engine::Ref<Engine::SceneObject>& screen, const char* child, const std::string& text)
{
    auto object = screen->FindChild(child);
    auto label = object ? object->GetComponent<Engine::UI::Text>() : nullptr;
    if (!label)
        throw std::runtime_error(std::string("ZarnHot: the home screen has no label ") + child);
    label->setText(text);
}

// The home screen: the heroes of the table, opened with a scale-in. Once it is up, the
// start-up screen beneath it has done its work and is closed.
Zarn::Tasks::CTask<> OpenHome(std::vector<std::shared_ptr<HeroConfig>> heroes)
{
    auto screen = co_await ZarnApp::Mgr::UI->LoadUI("UIHome", "UIMain");
    SetText(screen, "txtTitle", ILRMainCall::GetLang("home_title", -1));
    std::string list;
    for (const auto& hero : heroes)
        list += Describe(*hero) + "\n";
    SetText(screen, "txtHeroes", list);
    SetText(screen, "txtHint", ILRMainCall::GetLang("home_hint", -1));
    co_await ZarnApp::Mgr::UI->UIAnim(screen, Zarn::EUIAnim::ScaleIn);
    CLog::Log("UIHome open");
    if (auto startup = ZarnApp::Mgr::VersionCheck) {
        co_await startup->Close();
        CLog::Log("VersionCheckUI closed");
    }
}

} // namespace

void Main::Start()
{
    CLog::Log("Start");
    auto heroes = HeroConfig::All();
    CLog::Log(std::to_string(heroes.size()) + " heroes");
    if (!heroes.empty())
        CLog::Log("HeroConfig " + Describe(*heroes.front()));
    Zarn::Tasks::CTaskExtension::Run(OpenHome(std::move(heroes)));
}

void Main::Update(float deltaTime)
{
    ++frames;
    elapsed += deltaTime;
}

// ---- Calls from the framework -------------------------------------------------------------

void ILRMainCall::OnExitGame()
{
    CLog::Log("OnExitGame");
    Zarn::Utils::ApplicationQuit();
}
void ILRMainCall::OnApplicationQuit() { CLog::Log("OnApplicationQuit"); }
void ILRMainCall::OnApplicationFocus(bool hasFocus) { CLog::Log(hasFocus ? "OnApplicationFocus True" : "OnApplicationFocus False"); }

namespace {

// The sample's texts. "{@key}" stands for the text of another key.
const std::map<std::string, std::string, std::less<>> Texts = {
    {"hero_name", "Arin"},
    {"hero_title", "Hero: {@hero_name}"},
    {"hero_title_bree", "Archer of the north"},
    {"hero_title_cato", "Keeper of the gate"},
    {"home_title", "Heroes"},
    {"home_hint", "Back key: quit"},
    {"menu_start", "Start"},
};

std::map<std::string, std::string, std::less<>> resolved;

} // namespace

std::string ILRMainCall::GetLang(const std::string& key, int32_t type)
{
    if (auto hit = resolved.find(key); hit != resolved.end())
        return hit->second;
    auto entry = Texts.find(key);
    if (entry == Texts.end())
        return key;   // a missing text shows its key
    std::string text = entry->second;
    for (size_t at; (at = text.find("{@")) != std::string::npos;) {
        size_t end = text.find('}', at);
        if (end == std::string::npos)
            break;
        // Through the host, as every label does, so the nested text is cached the same way.
        std::string inner = Zarn::ILRMgr::I->CallHotFixGetLang(text.substr(at + 2, end - at - 2), type);
        text.replace(at, end - at + 1, inner);
    }
    resolved.emplace(key, text);
    return text;
}

Lang::Lang(std::string key) : Key(std::move(key)), Text(ILRMainCall::GetLang(Key, -1)) {}

} // namespace ZarnHot

ZARN_MODULE(types)
{
    using namespace ZarnHot;
    types.Type("ZarnHot.Main")
        .Method("Start", &Main::Start)
        .Method("Update", &Main::Update)
        .Method("Frames", &Main::Frames)
        .Method("Elapsed", &Main::Elapsed);
    types.Type("ZarnHot.ILRMainCall")
        .Method("OnExitGame", &ILRMainCall::OnExitGame)
        .Method("OnApplicationQuit", &ILRMainCall::OnApplicationQuit)
        .Method("OnApplicationFocus", &ILRMainCall::OnApplicationFocus)
        .Method("GetLang", &ILRMainCall::GetLang);
    types.Type("ZarnHot.CLog").Method("SetIsShowLog", &CLog::SetIsShowLog);
    types.Type<Lang>("ZarnHot.Lang").Constructor<std::string>();
    types.Record<HeroConfig>("ZarnHot.HeroConfig")
        .Field("Id", &HeroConfig::Id)
        .Field("Name", &HeroConfig::Name)
        .Field("Title", &HeroConfig::Title)
        .Field("Skills", &HeroConfig::Skills)
        .Field("Upgrades", &HeroConfig::Upgrades);
}
