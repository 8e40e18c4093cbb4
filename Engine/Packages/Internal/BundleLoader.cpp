/*
 * Takes a bundle from Idle through an optional download and a read to Done or Failed. Start picks
 * the source, LoadFile queues the read, ReadFile opens the bundle, and End stores the result and
 * runs the waiters. Deferred callbacks hold the loader weakly, so they do nothing once it is gone.
 * Start acts only in Idle, so a failed loader cannot be started again.
 */
#include "Engine/Packages/Internal/BundleLoader.h"

#include <fmt/format.h>

#include "Engine/Core/Log.h"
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
        // The flag tells ReadFile whether to drop the file from the cache when it does not load.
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
            // The fetch has already moved the file into the cache. It is recorded there before the
            // read, so that a failed read can drop it again.
            core->MarkCached(self->info_.fileName, self->info_.size);
            self->LoadFile((core->cacheDir / self->info_.fileName).string(), true);
        });
    fetch_->Start();
}

void BundleLoader::LoadFile(const std::string& path, bool fromCache)
{
    state_ = State::Loading;
    // The file is on disk: it is read in this frame, not a frame later.
    std::weak_ptr<BundleLoader> weak = weak_from_this();
    PackageManager::ReadInFrame([weak, path, fromCache] {
        if (auto self = weak.lock())
            self->ReadFile(path, fromCache);
    });
}

void BundleLoader::ReadFile(const std::string& path, bool fromCache)
{
    auto core = core_.lock();
    if (!core)
        return;
    std::shared_ptr<AssetBundle> bundle;
    std::string error;
    // A load service replaces AssetBundle::Read and signals failure by a null bundle, without a
    // reason. AssetBundle::Read is given the filler length worked out from the manifest's bundle
    // name, so that name must match the one the file was written with.
    if (auto service = core->params.bundleLoadService) {
        std::shared_ptr<std::istream> stream;
        bundle = service->LoadAssetBundle(BundleFileInfo{info_.name, path, info_.crc}, stream);
        if (!bundle)
            error = fmt::format("bundle {} could not be loaded", info_.name);
    } else if (auto read = AssetBundle::Read(path, info_.crc, BundleFormat::LeadingByteCount(info_.name))) {
        bundle = std::move(read).value();
    } else {
        Log::Error(read.error());
        error = fmt::format("bundle {} could not be loaded: {}", info_.name, read.error());
    }
    if (!bundle && fromCache)
        core->DropCached(info_.fileName);   // a damaged cache file is fetched again next time
    End(std::move(bundle), std::move(error));
}

void BundleLoader::End(std::shared_ptr<AssetBundle> bundle, std::string error)
{
    fetch_.reset();
    bundle_ = std::move(bundle);
    error_ = std::move(error);
    state_ = bundle_ ? State::Done : State::Failed;
    // The state is final before the waiters run, and the list is moved out first: a waiter that
    // calls WhenDone again is served at once and does not touch the list being walked.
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
        // Downloading covers 0 to 0.8: 500 of 1000 bytes gives 0.4. A size of 0 is caught first,
        // as it would divide by zero.
        return info_.size == 0 || !fetch_ ? 0.f : 0.8f * static_cast<float>(fetch_->received()) / static_cast<float>(info_.size);
    case State::Loading: return 0.9f;
    default: return 1;
    }
}

} // namespace Engine::Packages
