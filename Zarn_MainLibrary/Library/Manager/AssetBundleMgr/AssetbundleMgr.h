#pragma once
// Loads content by location from the default package and keeps every handle it hands out
// until asked to give it back: counted, after a delay, at the unload checks that run every
// UnloadCheckInterval seconds of frame time.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetHandleData.h"
#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace Zarn {

class AssetbundleMgr : public BaseMgr<AssetbundleMgr> {
public:
    std::string DefaultPackageVersion;
    const std::shared_ptr<Engine::Packages::AssetPackage>& defaultPackage() const { return defaultPackage_; }

private:
    std::shared_ptr<Engine::Packages::AssetPackage> defaultPackage_;
    std::unordered_map<std::string, std::unique_ptr<AssetHandleData>> assetHandleDatas;
    std::unordered_map<std::string, std::string> assetPathLocation;

public:
    static inline int UnloadCheckInterval = 10;
    static inline int LoadResetDelayTime = 30;
    float unloadChecktime = 0;

    void Initialize();

    // The asset as T; none when the load failed or the asset is not a T.
    template <class T>
    Tasks::CTask<std::shared_ptr<T>> LoadAsset(std::string assetLocation);
    // A new instance of the template at the root of the scene; none when the load failed.
    Tasks::CTask<Engine::Ref<Engine::SceneObject>> LoadPrefab(std::string assetLocation);
    Tasks::CTask<> LoadScene(std::string assetLocation, bool isAdditive = false,
        std::function<void(float)> cbProgress = {});

    bool IsNeedDownloadFromRemote(const std::string& assetLocation) const;
    void UnloadAssetBundle(const std::string& assetLocation, int delayTime = 0, int count = 1);
    void UnloadUnusedAssets();
    AssetHandleData* GetAssetHandleDataForAssetPath(const std::string& assetPath);

    void Update() override;

    // Tests: the record of a location; none before its first load.
    AssetHandleData* GetAssetHandleData(const std::string& assetLocation);

private:
    void recordsHandle(std::shared_ptr<Engine::Packages::HandleBase> handle, const std::string& assetLocation);
};

template <class T>
Tasks::CTask<std::shared_ptr<T>> AssetbundleMgr::LoadAsset(std::string assetLocation)
{
    auto handle = Engine::Packages::PackageManager::LoadAssetAsync(assetLocation, 0);
    recordsHandle(handle, assetLocation);
    co_await Tasks::RoutineBase::WaitForAsyncOperation(handle);
    co_return handle->template GetAsset<T>();
}

} // namespace Zarn
