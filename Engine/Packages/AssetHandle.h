#pragma once
// Handles of asynchronous loads by location. A handle is an engine asynchronous operation
// (done flag, progress, completed event); its asset path is known as soon as it is made.
// Release gives the handle's reference back to its package (a destroyed handle releases too);
// the asset itself goes when the package is asked to unload what nothing references.
#include <memory>
#include <string>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Scene/Object.h"
#include "Engine/Packages/PackageOperation.h"

namespace Engine::Packages {

class AssetProvider;

class HandleBase : public AsyncOperation {
public:
    ~HandleBase() override;
    const std::string& Location() const { return location_; }
    const std::string& AssetPath() const { return assetPath_; }
    EOperationStatus Status() const { return status_; }
    const std::string& LastError() const { return error_; }
    bool IsValid() const { return provider_ != nullptr; }
    void Release();

protected:
    friend class AssetProvider;
    friend class AssetPackage;
    virtual void OnProviderDone();
    void Finish(EOperationStatus status, std::string error);

    std::string location_;
    std::string assetPath_;
    EOperationStatus status_ = EOperationStatus::Processing;
    std::string error_;
    std::shared_ptr<AssetProvider> provider_;
    std::shared_ptr<Object> asset_;
};

class AssetHandle : public HandleBase {
public:
    // The asset as T; none when the load failed, the handle was released or it is not a T.
    template <class T>
    std::shared_ptr<T> GetAsset() const
    {
        return std::dynamic_pointer_cast<T>(asset_);
    }
    std::shared_ptr<Object> AssetObject() const { return asset_; }
};

enum class LoadSceneMode { Single, Additive };

class SceneHandle : public HandleBase {
public:
    const std::string& SceneName() const { return sceneName_; }
    // A load made suspended waits here, once loaded, until this is called.
    bool ActivateScene();

private:
    friend class AssetPackage;
    void OnProviderDone() override;
    void Activate();

    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool suspended_ = false;
    bool loaded_ = false;
    std::string sceneName_;
};

} // namespace Engine::Packages
