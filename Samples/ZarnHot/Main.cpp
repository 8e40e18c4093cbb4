// ZarnHot: the sample game's hot-fix code. The host calls "ZarnHot.Main" ("Start" once,
// "Update" every frame), "ZarnHot.ILRMainCall" (back key, focus, quit, language lookups) and
// "ZarnHot.CLog" (the game's own log switch).
#include <map>
#include <string>

#include "Engine/Modules/TypeRegistry.h"
#include "Samples/ZarnHot/ZarnHot.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"

namespace ZarnHot {

// ---- Log switch ---------------------------------------------------------------------------

void CLog::SetIsShowLog(bool show) { isShowLog = show; }

void CLog::Log(const std::string& text)
{
    if (isShowLog)
        Zarn::CLog::Log("[ZarnHot] " + text);
}

// ---- Entry --------------------------------------------------------------------------------

void Main::Start()
{
    CLog::Log("Start");
    // The first hero, as the heroes table will give it once the game opens its screens.
    const std::vector<std::string> row = {"1", "Arin", "hero_title", "3;5", "1_2;3_4"};
    auto hero = Zarn::ConfigUtils::ToObject(Zarn::ILRMgr::I->GetAssemblyType("ZarnHot.HeroConfig"), row)
                    .As<HeroConfig>();
    CLog::Log("HeroConfig " + std::to_string(hero->Id) + " " + hero->Name + ": " + hero->Title->Text + ", " +
              std::to_string(hero->Skills.size()) + " skills, " + std::to_string(hero->Upgrades.size()) + " upgrades");
}

void Main::Update(float deltaTime)
{
    ++frames;
    elapsed += deltaTime;
}

// ---- Calls from the framework -------------------------------------------------------------

void ILRMainCall::OnExitGame() { CLog::Log("OnExitGame"); }
void ILRMainCall::OnApplicationQuit() { CLog::Log("OnApplicationQuit"); }
void ILRMainCall::OnApplicationFocus(bool hasFocus) { CLog::Log(hasFocus ? "OnApplicationFocus True" : "OnApplicationFocus False"); }

namespace {

// The sample's texts. "{@key}" stands for the text of another key.
const std::map<std::string, std::string, std::less<>> Texts = {
    {"hero_name", "Arin"},
    {"hero_title", "Hero: {@hero_name}"},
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
