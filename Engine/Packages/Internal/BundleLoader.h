#pragma once
// Brings one bundle of a package into memory: from the built-in copy or the cache when the
// file is local, otherwise downloaded (verified) into the cache first. Loaders are shared by
// every asset of their bundle and counted; waiters run once the bundle is loaded or failed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Packages/AssetBundle.h"
#include "Engine/Packages/PackageManifest.h"

namespace Engine::Packages {

class FileFetch;
class PackageCore;

class BundleLoader : public std::enable_shared_from_this<BundleLoader> {
public:
    enum class State { Idle, Fetching, Loading, Done, Failed };

    BundleLoader(std::weak_ptr<PackageCore> core, PackageBundle info) : core_(std::move(core)), info_(std::move(info)) {}
    void Start();
    void WhenDone(std::function<void()> then);
    float Progress() const;

    const PackageBundle& info() const { return info_; }
    State state() const { return state_; }
    bool finished() const { return state_ == State::Done || state_ == State::Failed; }
    const std::shared_ptr<AssetBundle>& bundle() const { return bundle_; }
    const std::string& error() const { return error_; }
    int refCount = 0;

private:
    void LoadFile(const std::string& path, bool fromCache);
    void ReadFile(const std::string& path, bool fromCache);
    void End(std::shared_ptr<AssetBundle> bundle, std::string error);

    std::weak_ptr<PackageCore> core_;
    PackageBundle info_;
    State state_ = State::Idle;
    std::shared_ptr<AssetBundle> bundle_;
    std::string error_;
    std::shared_ptr<FileFetch> fetch_;
    std::vector<std::function<void()>> waiters_;
};

} // namespace Engine::Packages
