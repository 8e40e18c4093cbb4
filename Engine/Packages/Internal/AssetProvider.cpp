/*
 * Turns a loaded bundle into one asset object and passes the outcome to the attached handles.
 * Start waits for the bundle loader, OnLoaderDone finds the entry and builds the object, and End
 * fixes the status and notifies the handles. The provider holds its handles weakly while they hold
 * it strongly, so the two do not keep each other alive.
 */
#include "Engine/Packages/Internal/AssetProvider.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Packages/Internal/BundleLoader.h"
#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageAssets.h"

namespace Engine::Packages {

void AssetProvider::Start(std::shared_ptr<BundleLoader> loader)
{
    loader_ = std::move(loader);
    ++loader_->refCount;
    // The loader may keep this callback while the provider holds the loader; a strong reference
    // would tie them into a cycle. A loader that has already finished runs it at once, inside
    // Start.
    std::weak_ptr<AssetProvider> weak = weak_from_this();
    loader_->WhenDone([weak] {
        if (auto self = weak.lock())
            self->OnLoaderDone();
    });
}

void AssetProvider::OnLoaderDone()
{
    if (!loader_->bundle()) {
        End(EOperationStatus::Failed, loader_->error());
        return;
    }
    const auto* entry = loader_->bundle()->Find(assetPath_);
    if (!entry) {
        End(EOperationStatus::Failed, fmt::format("bundle {} holds no asset {}", loader_->info().name, assetPath_));
        return;
    }
    auto object = AssetFactory::Create(*entry);
    if (!object) {
        End(EOperationStatus::Failed, object.error());
        return;
    }
    object_ = std::move(object).value();
    End(EOperationStatus::Succeed, {});
}

void AssetProvider::Fail(std::string error)
{
    End(EOperationStatus::Failed, std::move(error));
}

void AssetProvider::End(EOperationStatus status, std::string error)
{
    if (finished())
        return;
    status_ = status;
    error_ = std::move(error);
    if (status == EOperationStatus::Failed)
        LogFailure(error_);
    // Walks a copy, because a handle's reaction may attach or detach handles and so change
    // handles_. The status is already set, so a handle attached meanwhile is told by Attach.
    auto handles = handles_;
    for (auto& w : handles)
        if (auto h = w.lock())
            h->OnProviderDone();
}

void AssetProvider::LogFailure(const std::string& error) const
{
    if (auto core = core_.lock())
        core->Log(LogType::Error, fmt::format("package {}: {}", core->name, error));
}

void AssetProvider::Attach(const std::shared_ptr<HandleBase>& handle)
{
    ++refCount;
    handle->provider_ = shared_from_this();
    handles_.push_back(handle);
    if (finished())
        handle->OnProviderDone();
    else
        handle->SetProgress(Progress());
}

void AssetProvider::Detach()
{
    if (refCount > 0)
        --refCount;
    std::erase_if(handles_, [](const std::weak_ptr<HandleBase>& w) { return w.expired(); });
}

float AssetProvider::Progress() const
{
    if (finished())
        return 1;
    // The last 5% is left for creating the object: a loader at 0.4 shows as 0.38.
    return loader_ ? 0.95f * loader_->Progress() : 0.f;
}

void AssetProvider::UpdateProgress()
{
    float p = Progress();
    for (auto& w : handles_)
        if (auto h = w.lock(); h && !h->isDone())
            h->SetProgress(p);
}

} // namespace Engine::Packages
