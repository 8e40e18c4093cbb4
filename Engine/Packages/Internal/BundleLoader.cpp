#include "Engine/Packages/Internal/BundleLoader.h"

#include <fmt/format.h>

#include "Engine/Packages/Internal/FileFetch.h"
#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

void BundleLoader::Start()
{
    auto core = core_.lock();
    if (!core || state_ != State::Idle)
        return;
    if (auto path = core->LocalPath(info_)) {
        LoadFile(*path, core->Remote() && core->IsCached(info_));
        return;
    }
    if (!core->Remote()) {
        End(nullptr, fmt::format("bundle {} is not in the package's files", info_.name));
        return;
    }
    state_ = State::Fetching;
    const auto& s = PackageManager::settings();
    std::weak_ptr<BundleLoader> weak = weak_from_this();
    fetch_ = std::make_shared<FileFetch>(core, info_, s.loadRetries, s.loadTimeoutSeconds, nullptr,
        [weak](const Status& fetched) {
            auto self = weak.lock();
            if (!self)
                return;
            auto core = self->core_.lock();
            if (!core)
                return;
            if (!fetched) {
                self->End(nullptr, fmt::format("download of bundle {} failed: {}", self->info_.name, fetched.error()));
                return;
            }
            core->MarkCached(self->info_.fileName, self->info_.size);
            self->LoadFile((core->cacheDir / self->info_.fileName).string(), true);
        });
    fetch_->Start();
}

void BundleLoader::LoadFile(const std::string& path, bool fromCache)
{
    auto core = core_.lock();
    if (!core)
        return;
    state_ = State::Loading;
    BundleFileInfo file{info_.name, path, info_.crc};
    std::shared_ptr<AssetBundleCreateRequest> request;
    if (auto service = core->params.bundleLoadService) {
        std::shared_ptr<std::istream> stream;
        request = service->LoadAssetBundleAsync(file, stream);
    } else {
        request = AssetBundle::LoadFromFileAsync(path, info_.crc, BundleFormat::LeadingByteCount(info_.name));
    }
    if (!request) {
        End(nullptr, fmt::format("bundle {} could not be loaded", info_.name));
        return;
    }
    std::weak_ptr<BundleLoader> weak = weak_from_this();
    request->AddCompleted([weak, request, fromCache](AsyncOperation&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!request->assetBundle && fromCache)
            if (auto core = self->core_.lock())
                core->DropCached(self->info_.fileName);   // a damaged cache file is fetched again next time
        std::string error = request->assetBundle ? std::string()
            : fmt::format("bundle {} could not be loaded: {}", self->info_.name, request->error);
        self->End(request->assetBundle, std::move(error));
    });
}

void BundleLoader::End(std::shared_ptr<AssetBundle> bundle, std::string error)
{
    fetch_.reset();
    bundle_ = std::move(bundle);
    error_ = std::move(error);
    state_ = bundle_ ? State::Done : State::Failed;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& w : waiters)
        w();
}

void BundleLoader::WhenDone(std::function<void()> then)
{
    if (finished())
        then();
    else
        waiters_.push_back(std::move(then));
}

float BundleLoader::Progress() const
{
    switch (state_) {
    case State::Idle: return 0;
    case State::Fetching:
        return info_.size == 0 || !fetch_ ? 0.f : 0.8f * static_cast<float>(fetch_->received()) / static_cast<float>(info_.size);
    case State::Loading: return 0.9f;
    default: return 1;
    }
}

} // namespace Engine::Packages
