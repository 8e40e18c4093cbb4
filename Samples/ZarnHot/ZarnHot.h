#pragma once
// The types of the sample game's hot-fix code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZarnHot {

// The game's own log switch, which the host sets with its debug switch.
class CLog {
public:
    static void SetIsShowLog(bool show);
    static void Log(const std::string& text);

private:
    static inline bool isShowLog = true;
};

class Main {
public:
    // Maps the heroes table and opens the home screen.
    static void Start();
    static void Update(float deltaTime);
    // What the frame ticks have added up to, for the demo's status line.
    static int32_t Frames() { return frames; }
    static float Elapsed() { return elapsed; }

private:
    static inline int32_t frames = 0;
    static inline float elapsed = 0;
};

class ILRMainCall {
public:
    // The back key: the game quits.
    static void OnExitGame();
    static void OnApplicationQuit();
    static void OnApplicationFocus(bool hasFocus);
    // The text of a key; a text may hold the texts of other keys. Each key is resolved once.
    static std::string GetLang(const std::string& key, int32_t type);
};

// A localised text of a configuration row: the cell holds the key.
struct Lang {
    explicit Lang(std::string key);
    std::string Key;
    std::string Text;
};

// A row of the heroes table.
struct HeroConfig {
    int32_t Id = 0;
    std::string Name;
    std::shared_ptr<Lang> Title;
    std::vector<int32_t> Skills;
    std::vector<std::vector<int32_t>> Upgrades;

    // Every row of the table, in id order, through the configuration store.
    static std::vector<std::shared_ptr<HeroConfig>> All();
};

} // namespace ZarnHot
