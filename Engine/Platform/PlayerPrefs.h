#pragma once
// The key-value preference store: typed text, integer and float values kept in one file of the
// device (beside its persistent folder, so that emptying that folder keeps them). Writes go to
// memory; Save writes the whole store atomically, and it is flushed when the application
// quits, so a crash loses at most what was never saved and never corrupts the file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "Engine/Core/Connection.h"
#include "Engine/Core/Result.h"

namespace Engine {

class FrameHooks;

class PreferenceStore {
public:
    // Loads the file if it exists. An empty path keeps the store in memory only.
    explicit PreferenceStore(std::filesystem::path file);

    void SetString(std::string_view key, std::string value);
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    // A key holding a value of another type reads as absent.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store to its file (temporary file, then rename). On failure the changes stay
    // pending for the next Save.
    Status Save();
    // Saves only when something changed since the last save.
    Status Flush();
    bool dirty() const { return dirty_; }

    using Value = std::variant<std::string, int32_t, float>;
    using Values = std::map<std::string, Value, std::less<>>;
    // The values of a preference file's text; fails naming what is wrong (bad JSON, a value of
    // the wrong type or out of range, an unknown value type).
    static Result<Values> ParseText(std::string_view text);

private:
    void Load();
    void Put(std::string_view key, Value value);

    std::filesystem::path file_;
    Values values_;
    bool dirty_ = false;
};

// The application's store, opened on first use from the device profile's preference file.
class PlayerPrefs {
public:
    static void SetString(std::string_view key, std::string value) { Store().SetString(key, std::move(value)); }
    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {})
    {
        return Store().GetString(key, defaultValue);
    }
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0) { return Store().GetFloat(key, defaultValue); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    // Saves the store; a failure is logged and the changes stay pending.
    static void Save();

    // Runs in the frame's Quit phase; does nothing if the store never opened. A failure is
    // logged.
    static void Flush();
    static PreferenceStore& Store();
    // Tests: forget the open store without saving it, as a killed process would; the next use
    // reopens it from the file of the current device profile.
    static void ResetForTests();

    // What one engine's preferences hold; the owner of the engine's services keeps it, and it
    // hooks Flush into the Quit phase.
    struct State {
        explicit State(FrameHooks& frame);
        std::unique_ptr<PreferenceStore> store;
        Connection flush;
    };

private:
    static std::unique_ptr<PreferenceStore>& Instance();
};

} // namespace Engine
