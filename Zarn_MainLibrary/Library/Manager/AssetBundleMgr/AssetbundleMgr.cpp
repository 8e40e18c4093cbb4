/*
 * Loads assets and scenes through the package system and files each handle under its location, so
 * that it can be released later. A load passes its handle to recordsHandle, UnloadAssetBundle only
 * marks handles in that record as due, and Update drives CheckUnload, which does the releasing.
 * Initialize has to run first for the package to be known; until then the package queries and
 * unload calls here do nothing.
 */
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Core/Time.h"
#include "Engine/Resources/Resources.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Settings.h"

namespace Zarn {

using namespace Engine::Packages;

void AssetHandleData::CheckUnload()
{
    if (NeedUnloadCount == 0)
        return;
    // The delay falls by a whole interval per check: at 10 seconds, a delay of 30 releases at the
    // third check and a delay of 0 at the first. Handles go back before the package is asked to
    // unload the asset.
    UnloadLeftTime -= AssetbundleMgr::UnloadCheckInterval;
    if (UnloadLeftTime > 0)
        return;
    for (int i = 0; i < NeedUnloadCount && !AssetHandles.empty(); ++i) {
        auto handle = std::move(AssetHandles.front());
        AssetHandles.pop_front();
        if (handle)
            handle->Release();
    }
    NeedUnloadCount = 0;
    // Before Initialize there is no package to ask; the handles are given back all the same.
    AssetbundleMgr* mgr = AssetbundleMgr::I.get();
    if (mgr && mgr->defaultPackage())
        mgr->defaultPackage()->TryUnloadUnusedAsset(AssetLocation);
}

void AssetbundleMgr::Initialize()
{
    defaultPackage_ = PackageManager::GetPackage(std::string(Settings::DefaultPackage));
    PackageManager::SetDefaultPackage(defaultPackage_);
    DefaultPackageVersion = defaultPackage_->GetPackageVersion();
    // Keeps the part between the first two bars, so "1|2.3|x" becomes "2.3"; with one bar it is
    // the rest, and without a bar the whole string stays.
    auto bar = DefaultPackageVersion.find('|');
    if (bar != std::string::npos) {
        auto next = DefaultPackageVersion.find('|', bar + 1);
        DefaultPackageVersion = DefaultPackageVersion.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    }
}

// The location is taken by value because the task is cold: the body may start after the caller's
// string is gone.
Tasks::CTask<Engine::Ref<Engine::SceneObject>> AssetbundleMgr::LoadPrefab(std::string assetLocation)
{
    auto prefab = co_await LoadAsset<ObjectTemplate>(assetLocation);
    if (!prefab)
        co_return Engine::Ref<Engine::SceneObject>();
    // A template from content that cannot be made fails the load with what is wrong with it.
    auto instance = prefab->TryInstantiate(nullptr);
    if (!instance)
        throw Engine::ResourceError(instance.error());
    co_return *instance;
}

Tasks::CTask<> AssetbundleMgr::LoadScene(std::string assetLocation, bool isAdditive, std::function<void(float)> cbProgress)
{
    auto handle = PackageManager::LoadSceneAsync(assetLocation, isAdditive ? LoadSceneMode::Additive : LoadSceneMode::Single,
        false, 100);
    recordsHandle(handle, assetLocation);
    if (!cbProgress) {
        co_await Tasks::RoutineBase::WaitForAsyncOperation(handle);
        co_return;
    }
    // Reports progress once per frame, and the value 1 exactly once, as the last call.
    for (;;) {
        if (handle->isDone()) {
            cbProgress(1);
            co_return;
        }
        cbProgress(handle->progress());
        co_await Tasks::RoutineBase::WaitForNextFrame();
    }
}

void AssetbundleMgr::recordsHandle(std::shared_ptr<HandleBase> handle, const std::string& assetLocation)
{
    auto it = assetHandleDatas.find(assetLocation);
    if (it == assetHandleDatas.end()) {
        auto data = std::make_unique<AssetHandleData>();
        data->AssetPath = handle->AssetPath();
        // Another location may resolve to the same asset path (every unresolvable location has
        // the empty one): the path keeps its first location, and this one still gets its record.
        assetPathLocation.emplace(data->AssetPath, assetLocation);
        it = assetHandleDatas.emplace(assetLocation, std::move(data)).first;
    }
    // Adding at the back keeps the oldest handle in front, where CheckUnload takes it. Repeated
    // loads of one location each add a handle and need their own release.
    it->second->AssetLocation = assetLocation;
    it->second->AssetHandles.push_back(std::move(handle));
}

bool AssetbundleMgr::IsNeedDownloadFromRemote(const std::string& assetLocation) const
{
    return defaultPackage_ && defaultPackage_->IsNeedDownloadFromRemote(assetLocation);
}

void AssetbundleMgr::UnloadAssetBundle(const std::string& assetLocation, int delayTime, int count)
{
    auto it = assetHandleDatas.find(assetLocation);
    if (it == assetHandleDatas.end()) {
        CLog::Debug("没找到加载的资源:" + assetLocation);
        return;
    }
    AssetHandleData& data = *it->second;
    // Requests made before the release merge: the counts add up and the longer remaining delay
    // wins. With 3 handles held and 2 pending, asking for 2 more gives 4, which is cut to 3.
    data.NeedUnloadCount += count;
    data.UnloadLeftTime = std::max(data.UnloadLeftTime, delayTime);
    int held = static_cast<int>(data.AssetHandles.size());
    if (data.NeedUnloadCount > held) {
        CLog::Debug(fmt::format("需要卸载的资源数{}大于引用数{}:{} 强制改成最大值", data.NeedUnloadCount, held, assetLocation));
        data.NeedUnloadCount = held;
    }
}

void AssetbundleMgr::UnloadUnusedAssets()
{
    if (defaultPackage_)
        defaultPackage_->UnloadUnusedAssets();
}

// Finds the record of the first location loaded for this path, even when other locations share the
// path.
AssetHandleData* AssetbundleMgr::GetAssetHandleDataForAssetPath(const std::string& assetPath)
{
    auto path = assetPathLocation.find(assetPath);
    if (path == assetPathLocation.end())
        return nullptr;
    return GetAssetHandleData(path->second);
}

AssetHandleData* AssetbundleMgr::GetAssetHandleData(const std::string& assetLocation)
{
    auto it = assetHandleDatas.find(assetLocation);
    return it == assetHandleDatas.end() ? nullptr : it->second.get();
}

void AssetbundleMgr::Update()
{
    unloadChecktime += Engine::Time::deltaTime();
    if (unloadChecktime <= static_cast<float>(UnloadCheckInterval))
        return;
    // Subtracting keeps the surplus time. After a frame of 25 seconds one check runs and 15
    // remain, so the next frame runs another.
    unloadChecktime -= static_cast<float>(UnloadCheckInterval);
    for (auto& [location, data] : assetHandleDatas)
        data->CheckUnload();
}

} // namespace Zarn
