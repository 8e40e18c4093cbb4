#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Modules/ImageSignature.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Resources/TextAsset.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Text/Format.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ConfigUtils.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {

using Engine::Modules::ModuleError;
using Engine::Modules::ModuleRuntime;
using Tasks::CTask;

const int32_t ILRMgr::ILRKey = ContentKeys::HotFixSeed();

namespace {

constexpr std::string_view SymbolSuffix = "_pdb";

// "Zarn.dll" gives "Zarn"; inner dots stay.
std::string WithoutLastExtension(const std::string& entry)
{
    auto dot = entry.rfind('.');
    return dot == std::string::npos || dot == 0 ? entry : entry.substr(0, dot);
}

} // namespace

ILRMgr::ILRMgr() : HotFixClass("ZarnHot.ILRMainCall"), HotFixMainClass("ZarnHot.Main")
{
    // The Lang cells of configuration rows are made by the hot-fix code's types, found through
    // the host that is current when a row is read.
    ConfigUtils::SetTypeResolver([](std::string_view typeName) -> const Type* {
        auto host = I;
        return host ? host->GetAssemblyType(typeName) : nullptr;
    });
}

CTask<> ILRMgr::Initialize() { co_await loadHotFixAssembly(); }

CTask<> ILRMgr::loadHotFixAssembly()
{
    bool isDebug = getIsDebug();
    int32_t stored = Engine::PlayerPrefs::GetInt(ReleasePreference, -1);
    newestLoaded = stored >= 0 ? std::optional<uint32_t>(static_cast<uint32_t>(stored)) : std::nullopt;
    loadRelease = 0;
    std::string mainName(Settings::HotFixName);
    auto image = co_await loadILRFile(mainName, false);
    RequireCode(mainName, image);
    std::optional<std::vector<uint8_t>> symbols;
    if (isDebug)
        symbols = co_await loadILRFile(mainName, true);
    co_await LoadMetadataForAOTAssembly();

    std::optional<std::span<const uint8_t>> symbolImage;
    if (symbols)
        symbolImage = std::span<const uint8_t>(*symbols);
    auto loaded = ModuleRuntime::Load(mainName, *image, symbolImage);
    if (!loaded)
        throw ModuleError(loaded.error());
    assembly = loaded.value();

    const Type* main = GetAssemblyType(HotFixMainClass);
    if (!main)
        throw ModuleError("The hot-fix code has no type " + HotFixMainClass);
    const auto* update = main->FindMethod("Update");
    if (!update)
        throw ModuleError("Type " + HotFixMainClass + " has no method Update");
    updateDelegate = update->Bind<void, float>();

    SetIsDebug(isDebug);
    StoreRelease();
    NotifyLoaded();
}

CTask<> ILRMgr::LoadMetadataForAOTAssembly()
{
    auto mode = Engine::Modules::MetadataMode::SuperSet;
    if (!Settings::AOTAssemblyNames)
        throw std::logic_error("Settings.AOTAssemblyNames has no list of assemblies");
    auto names = *Settings::AOTAssemblyNames;
    for (const std::string& entry : names) {
        // An image that did not decrypt has already logged why; the runtime gets nothing for
        // it and answers so.
        auto metadata = co_await loadILRFile(WithoutLastExtension(entry), false);
        auto supplied = metadata ? std::span<const uint8_t>(*metadata) : std::span<const uint8_t>();
        auto ret = Engine::Modules::MetadataRuntime::I().LoadMetadataForAOTAssembly(supplied, mode);
        CLog::Log(Engine::Text::Format("LoadMetadataForAOTAssembly:{0}. mode:{1} ret:{2}", entry,
            Engine::Modules::MetadataModeName(mode), Engine::Modules::MetadataResultName(ret)));
    }
    std::string appName(Settings::AppHotName);
    auto appImage = co_await loadILRFile(appName, false);
    auto app = ModuleRuntime::Load(appName, RequireCode(appName, appImage));
    if (!app)
        throw ModuleError(app.error());
}

// Code that does not decrypt cannot load: the load stops at it. A wrong seed leaves valid
// padding now and then; the bytes are then no code, and the load stops all the same.
const std::vector<uint8_t>& ILRMgr::RequireCode(const std::string& name, const std::optional<std::vector<uint8_t>>& image)
{
    std::string location = std::string(Settings::HoxFixBundleDir) + name;
    if (!image)
        throw std::runtime_error("The hot-fix image " + location + " does not decrypt");
    if (!ModuleRuntime::IsModuleImage(*image))
        throw std::runtime_error("The hot-fix image " + location + " does not decrypt to code");
    return *image;
}

CTask<std::optional<std::vector<uint8_t>>> ILRMgr::loadILRFile(std::string dllName, bool isPdb)
{
    std::string name = dllName + (isPdb ? std::string(SymbolSuffix) : std::string());
    std::string location = std::string(Settings::HoxFixBundleDir) + name;
    auto asset = co_await AssetbundleMgr::I->LoadAsset<Engine::TextAsset>(location);
    if (!asset)
        throw std::runtime_error("The hot-fix image " + location + " is not in the content");
    std::vector<uint8_t> bytes(asset->bytes().begin(), asset->bytes().end());
    asset.reset();
    AssetbundleMgr::I->UnloadAssetBundle(location, 0, 1);

    // Nothing reads a byte of the image before its signature is checked; its release is the
    // first thing read after that.
    auto opened = Engine::Modules::ImageSignature::Open(bytes, name, ContentKeys::HotFixPublicKey());
    if (!opened)
        throw std::runtime_error("The hot-fix image " + location + ": " + opened.error());
    RequireRelease(location, opened->release);
    std::vector<uint8_t> out(opened->payload.begin(), opened->payload.end());
    if (isPdb)
        co_return out;
    // DecryptDES logs why an image does not decrypt; the caller decides what none means.
    co_return MD5Utils::DecryptDES(std::optional<MD5Utils::Bytes>(std::move(out)), ILRKey);
}

void ILRMgr::RequireRelease(const std::string& location, uint32_t release)
{
    if (newestLoaded && release < *newestLoaded)
        throw std::runtime_error(Engine::Text::Format(
            "The hot-fix image {0} is of release {1}, older than release {2}, the newest this device has loaded",
            location, release, *newestLoaded));
    loadRelease = std::max(loadRelease, release);
}

// Once the whole set has loaded, its release is the floor for every later load.
void ILRMgr::StoreRelease()
{
    if (newestLoaded && loadRelease <= *newestLoaded)
        return;
    PlayerPrefsUtils::SetInt(ReleasePreference, static_cast<int32_t>(loadRelease));
    newestLoaded = loadRelease;
}

void ILRMgr::StartMain() { Invoke(HotFixMainClass, "Start"); }

void ILRMgr::CallHotFix(std::string_view method, std::span<const Value> args) { Invoke(HotFixClass, method, args); }

std::string ILRMgr::CallHotFixGetLang(const std::string& key, int32_t type)
{
    // Each lookup has an argument array of its own: "GetLang" may look up other keys while it
    // still reads its own arguments.
    const Value args[] = {Value(key), Value(type)};
    Value text = Invoke(HotFixClass, "GetLang", args);
    if (text.isNone())
        throw ModuleError("GetLang returned nothing for the key " + key);
    return text.ToString();
}

const ILRMgr::Type* ILRMgr::GetAssemblyType(std::string_view typeName) const
{
    if (auto it = assemblyTypes.find(typeName); it != assemblyTypes.end())
        return it->second;
    return assembly ? assembly->GetType(typeName) : nullptr;
}

ILRMgr::Value ILRMgr::Invoke(std::string_view typeName, std::string_view method, std::span<const Value> args)
{
    const Type* type = GetAssemblyType(typeName);
    if (!type) {
        if (!assembly && assemblyTypes.empty())
            throw ModuleError("The hot-fix code is not loaded: no type " + std::string(typeName));
        throw ModuleError("The hot-fix code has no type " + std::string(typeName));
    }
    const auto* m = type->FindMethod(method);
    if (!m)
        throw ModuleError("Type " + type->fullName + " has no method " + std::string(method));
    return m->Invoke(args);
}

void ILRMgr::SetIsDebug(bool isDebug)
{
    const Value args[] = {Value(isDebug)};
    Invoke("ZarnHot.CLog", "SetIsShowLog", args);
    CLog::SetIsShowLog(isDebug);
    Engine::Log::Info(std::string("是否启用调试:") + (isDebug ? "是" : "否(并且不显示日志)"));
    PlayerPrefsUtils::SetInt(DebugPreference, isDebug ? 1 : 0);
}

bool ILRMgr::getIsDebug() { return Engine::PlayerPrefs::GetInt(DebugPreference, 0) == 1; }

uint64_t ILRMgr::AddLoadedListener(std::function<void()> listener)
{
    if (!listener)
        return 0;
    if (IsLoaded()) {
        listener();
        return 0;
    }
    uint64_t token = nextListenerToken++;
    loadedListeners.emplace_back(token, std::move(listener));
    return token;
}

void ILRMgr::RemoveLoadedListener(uint64_t token)
{
    std::erase_if(loadedListeners, [token](const auto& entry) { return entry.first == token; });
}

void ILRMgr::NotifyLoaded()
{
    auto listeners = std::move(loadedListeners);
    loadedListeners.clear();
    // A failing listener is logged; the load has finished all the same.
    for (auto& [token, listener] : listeners)
        Engine::Runtime::Guard(listener);
}

void ILRMgr::ThrowNotLoaded(std::string_view call)
{
    throw ModuleError(std::string(call) + ": the hot-fix code is not loaded");
}

} // namespace Zarn
