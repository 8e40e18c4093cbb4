/*
 * Carries a provider's result into the handles that wait for it. OnProviderDone copies the asset
 * and ends the operation through Finish; a scene first has to be activated, at once or, when
 * suspended, by ActivateScene.
 */
#include "Engine/Packages/AssetHandle.h"

#include <fmt/format.h>

#include "Engine/Packages/Internal/AssetProvider.h"
#include "Engine/Packages/PackageAssets.h"

namespace Engine::Packages {

HandleBase::~HandleBase()
{
    if (provider_)
        provider_->Detach();
}

void HandleBase::Release()
{
    if (!provider_)
        return;
    // The local keeps the provider alive through Detach, while the handle already counts as
    // invalid and its destructor will not detach again.
    auto provider = std::move(provider_);
    provider_.reset();
    asset_.reset();
    provider->Detach();
}

void HandleBase::Finish(EOperationStatus status, std::string error)
{
    // The first outcome stands; a later one is ignored.
    if (isDone())
        return;
    status_ = status;
    error_ = std::move(error);
    Complete();
}

void HandleBase::OnProviderDone()
{
    if (!provider_ || isDone())
        return;
    asset_ = provider_->object();
    Finish(provider_->status(), provider_->error());
}

void SceneHandle::OnProviderDone()
{
    if (!provider_ || isDone())
        return;
    if (provider_->status() != EOperationStatus::Succeed) {
        Finish(EOperationStatus::Failed, provider_->error());
        return;
    }
    asset_ = provider_->object();
    auto scene = std::dynamic_pointer_cast<SceneAsset>(asset_);
    if (!scene) {
        Finish(EOperationStatus::Failed, fmt::format("asset {} is not a scene", assetPath_));
        return;
    }
    sceneName_ = scene->sceneName();
    loaded_ = true;
    // Loaded but not yet active: a suspended scene stays at 0.9 until ActivateScene.
    SetProgress(0.9f);
    if (!suspended_)
        Activate();
}

bool SceneHandle::ActivateScene()
{
    // Cleared even before the load is done: the call then returns false, and OnProviderDone
    // activates the scene as soon as it arrives.
    suspended_ = false;
    if (!loaded_ || isDone())
        return false;
    Activate();
    return true;
}

void SceneHandle::Activate()
{
    if (auto scene = std::dynamic_pointer_cast<SceneAsset>(asset_)) {
        auto activated = scene->Activate(mode_ == LoadSceneMode::Additive);
        if (!activated) {
            auto error = fmt::format("scene {}: {}", assetPath_, activated.error());
            if (provider_)
                provider_->LogFailure(error);
            Finish(EOperationStatus::Failed, std::move(error));
            return;
        }
    }
    Finish(EOperationStatus::Succeed, {});
}

} // namespace Engine::Packages
