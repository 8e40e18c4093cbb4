// The game's main hot-fix module. The host calls it by these names once it has loaded the
// content: "ZarnHot.Main" ("Start" once, "Update" every frame), "ZarnHot.ILRMainCall" (back
// key, focus, quit, the texts of localised labels) and "ZarnHot.CLog" (the game's own log
// switch, set with the host's debug switch). The C++ names are the game's own; the host knows
// only the registered ones.
#include <cstdint>
#include <string>

#include "App/Mgr.h"
#include "Engine/Modules/TypeRegistry.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"

namespace Game {

struct Log {
    static inline bool show = true;
    static void SetIsShowLog(bool on) { show = on; }
};

struct Main {
    static void Start()
    {
        // Printed whatever the log switch says, so a run always shows that the game started.
        Zarn::CLog::Sys("Game Start: " + std::to_string(LevelCount()) + " levels");
    }
    static void Update(float deltaTime) { elapsed += deltaTime; }

    static int64_t LevelCount()
    {
        auto store = ZarnApp::Mgr::Sqlite.get();
        auto rows = store->Connection()->CreateCommand("SELECT Id FROM Levels").ExecuteQuery();
        return rows ? static_cast<int64_t>(rows->rows.size()) : -1;
    }
    static inline float elapsed = 0;
};

struct Calls {
    static void OnExitGame() { Zarn::Utils::ApplicationQuit(); }
    static void OnApplicationFocus(bool hasFocus) {}
    static void OnApplicationQuit() {}
    // No texts of its own yet: a label shows its key.
    static std::string GetLang(const std::string& key, int32_t type) { return key; }
};

} // namespace Game

ZARN_MODULE(types)
{
    types.Type("ZarnHot.Main").Method("Start", &Game::Main::Start).Method("Update", &Game::Main::Update);
    types.Type("ZarnHot.ILRMainCall")
        .Method("OnExitGame", &Game::Calls::OnExitGame)
        .Method("OnApplicationFocus", &Game::Calls::OnApplicationFocus)
        .Method("OnApplicationQuit", &Game::Calls::OnApplicationQuit)
        .Method("GetLang", &Game::Calls::GetLang);
    types.Type("ZarnHot.CLog").Method("SetIsShowLog", &Game::Log::SetIsShowLog);
}
