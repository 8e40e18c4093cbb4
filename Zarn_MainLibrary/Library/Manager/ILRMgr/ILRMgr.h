#pragma once
// The hot-fix host: loads the game's code from the content and is afterwards the one door
// through which the framework calls it, by type and method name. The load reads the signed
// images through asset access, checks each signature and then its release before anything
// else reads the image, decrypts the code and metadata images, supplies the six metadata
// images to the metadata runtime, loads AppHot and then ZarnHot from memory, binds
// "ZarnHot.Main.Update", applies the stored debug switch and records the release it ran.
//
// Everything runs on the main thread. An error in the load ends the load task (and so the
// start task above it); nothing of a failing image runs and no later image is read. A
// metadata image that does not decrypt is no such error: the metadata runtime is handed
// nothing for it, and its answer is logged like any other.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Modules/ModuleRuntime.h"
#include "Engine/Modules/Value.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn {

class ILRMgr : public BaseMgr<ILRMgr> {
public:
    using Value = Engine::Modules::Value;
    using Type = Engine::Modules::TypeInfo;

    // The seed of the hot-fix images' DES key: a build setting shared with zarn-pack. Never
    // log or show it.
    static const int32_t ILRKey;
    // The preference that holds the debug switch: 1 is debug mode, anything else normal.
    static constexpr std::string_view DebugPreference = "Reporter_msglog";
    // The preference that holds the newest release of the hot-fix images this device has
    // loaded; absent on a fresh install. An image of an older release is refused, so whoever
    // serves the content cannot roll the game's code back to an older release.
    static constexpr std::string_view ReleasePreference = "HotFixRelease";

private:
    std::string HotFixClass;
    std::string HotFixMainClass;
    std::function<void(float)> updateDelegate;
    std::shared_ptr<const Engine::Modules::Module> assembly;

public:
    // Asked before the loaded code; the host never adds to it.
    std::map<std::string, const Type*, std::less<>> assemblyTypes;

    ILRMgr();

    // The load; it runs when awaited, once per process.
    Tasks::CTask<> Initialize();
    void StartMain();
    void CallHotFix(std::string_view method, std::span<const Value> args = {});
    void CallHotFixMainUpdate(float deltaTime)
    {
        if (!updateDelegate)
            ThrowNotLoaded("CallHotFixMainUpdate");
        updateDelegate(deltaTime);
    }
    std::string CallHotFixGetLang(const std::string& key, int32_t type);
    // The type of that full name: the entry of assemblyTypes, else the main module's; none.
    const Type* GetAssemblyType(std::string_view typeName) const;
    // Calls the type's method with the arguments and returns its result. A missing type or
    // method, arguments that do not fit, and what the method throws reach the caller.
    Value Invoke(std::string_view typeName, std::string_view method, std::span<const Value> args = {});
    void SetIsDebug(bool isDebug);

    // Whether the load has finished: the hot-fix code is loaded, its frame method bound and
    // the debug switch applied. Labels that ask the code for their texts wait for this.
    bool IsLoaded() const { return static_cast<bool>(updateDelegate); }
    // Called once the load has finished; at once, with no token (0), when it has already.
    uint64_t AddLoadedListener(std::function<void()> listener);
    void RemoveLoadedListener(uint64_t token);

private:
    bool getIsDebug();
    void InitializeInterpreter(bool isDebug) { SetIsDebug(isDebug); }
    Tasks::CTask<> loadHotFixAssembly();
    Tasks::CTask<> LoadMetadataForAOTAssembly();
    // The image's bytes; none when it does not decrypt.
    Tasks::CTask<std::optional<std::vector<uint8_t>>> loadILRFile(std::string dllName, bool isPdb);
    static const std::vector<uint8_t>& RequireCode(const std::string& name, const std::optional<std::vector<uint8_t>>& image);
    void RequireRelease(const std::string& location, uint32_t release);
    void StoreRelease();
    void NotifyLoaded();
    [[noreturn]] static void ThrowNotLoaded(std::string_view call);

    std::vector<std::pair<uint64_t, std::function<void()>>> loadedListeners;
    uint64_t nextListenerToken = 1;
    // The newest release loaded before this load (none on a fresh install), and the newest
    // release among the images this load has read.
    std::optional<uint32_t> newestLoaded;
    uint32_t loadRelease = 0;
};

} // namespace Zarn
