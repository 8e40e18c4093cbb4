#include "Engine/Packages/Internal/PackageCore.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Packages/FileHash.h"
#include "Engine/Packages/Internal/FileFetch.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

namespace fs = std::filesystem;

// ---- folders, manifests and the cache index

std::string PackageCore::Prefix() const
{
    return PackageManager::settings().manifestPrefix;
}

void PackageCore::SetFolders()
{
    auto persistent = PackageManager::PersistentRoot();
    hasSandbox = !persistent.empty();
    sandboxDir = persistent / PackageFiles::SandboxFolder / name;
    manifestDir = sandboxDir / "Manifests";
    cacheDir = sandboxDir / "Cache";
    tempDir = sandboxDir / "Temp";
    builtinDir = PackageManager::StreamingRoot() / PackageFiles::BuiltinFolder / name;
}

std::optional<std::string> PackageCore::ReadStoredVersion(const fs::path& folder) const
{
    auto text = ReadWholeFile(folder / PackageFiles::VersionFile(Prefix(), name));
    if (!text)
        return std::nullopt;
    return ParseVersionText(*text);
}

std::optional<PackageManifest> PackageCore::ReadStoredManifest(const fs::path& folder, const std::string& version,
    std::string& error) const
{
    auto manifestFile = folder / PackageFiles::ManifestFile(Prefix(), name, version);
    auto text = ReadWholeFile(manifestFile);
    auto hash = ReadWholeFile(folder / PackageFiles::HashFile(Prefix(), name, version));
    if (!text || !hash) {
        error = fmt::format("cannot read the manifest {}", manifestFile.string());
        return std::nullopt;
    }
    if (Sha256Hex(*text) != ParseHashText(*hash)) {
        error = fmt::format("the manifest {} does not match its hash", manifestFile.string());
        return std::nullopt;
    }
    try {
        auto m = PackageManifest::Parse(*text);
        if (m.packageName != name || m.packageVersion != version) {
            error = fmt::format("the manifest {} belongs to {} {}", manifestFile.string(), m.packageName, m.packageVersion);
            return std::nullopt;
        }
        return m;
    } catch (const ManifestError& e) {
        error = e.what();
        return std::nullopt;
    }
}

void PackageCore::IndexCache()
{
    cached.clear();
    std::error_code ec;
    for (fs::directory_iterator it(cacheDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (!it->is_regular_file() || !IsSafeFileName(file))
            continue;
        cached[file] = it->file_size();
    }
}

std::string PackageCore::Initialize(const InitializeParameters& p)
{
    params = p;
    mode = p.playMode;
    SetFolders();
    active.reset();
    std::string error;
    switch (p.playMode) {
    case EPlayMode::EditorSimulateMode: {
        if (p.simulateManifestPath.empty())
            return "editor simulation needs the manifest of a simulation build";
        editorDir = p.simulateManifestPath.parent_path();
        auto text = ReadWholeFile(p.simulateManifestPath);
        if (!text)
            return fmt::format("cannot read the simulated manifest {}", p.simulateManifestPath.string());
        try {
            active = std::make_shared<PackageManifest>(PackageManifest::Parse(*text));
        } catch (const ManifestError& e) {
            return e.what();
        }
        return {};
    }
    case EPlayMode::OfflinePlayMode: {
        auto version = ReadStoredVersion(builtinDir);
        if (!version)
            return fmt::format("package {} has no built-in copy in {}", name, builtinDir.string());
        auto m = ReadStoredManifest(builtinDir, *version, error);
        if (!m)
            return error;
        active = std::make_shared<PackageManifest>(std::move(*m));
        return {};
    }
    case EPlayMode::HostPlayMode:
    case EPlayMode::WebPlayMode: {
        if (!p.remoteService)
            return "a remote play mode needs a remote-address service";
        if (!hasSandbox)
            return "the device has no persistent folder for the package cache";
        std::error_code ec;
        fs::create_directories(cacheDir, ec);
        fs::create_directories(manifestDir, ec);
        if (ec)
            return fmt::format("cannot create the package cache {}: {}", sandboxDir.string(), ec.message());
        // Whatever a killed process left half-written is never part of the cache.
        fs::remove_all(tempDir, ec);
        fs::create_directories(tempDir, ec);
        IndexCache();
        if (auto version = ReadStoredVersion(manifestDir)) {
            if (auto m = ReadStoredManifest(manifestDir, *version, error)) {
                active = std::make_shared<PackageManifest>(std::move(*m));
                return {};
            }
            Log(LogType::Warning, fmt::format("package {}: the stored manifest is not usable ({}); using the built-in one", name, error));
        }
        if (auto version = ReadStoredVersion(builtinDir))
            if (auto m = ReadStoredManifest(builtinDir, *version, error))
                active = std::make_shared<PackageManifest>(std::move(*m));
        return {};
    }
    }
    return "unknown play mode";
}

bool PackageCore::IsCached(const PackageBundle& b) const
{
    auto it = cached.find(b.fileName);
    return it != cached.end() && it->second == b.size;
}

bool PackageCore::IsBuiltin(const PackageBundle& b) const
{
    if (mode == EPlayMode::OfflinePlayMode)
        return true;
    auto query = params.builtinQueryService;
    return query && query->Query(name, b.fileName, b.crc);
}

bool PackageCore::NeedsDownload(const PackageBundle& b) const
{
    return Remote() && !IsCached(b) && !IsBuiltin(b);
}

std::optional<std::string> PackageCore::LocalPath(const PackageBundle& b) const
{
    if (mode == EPlayMode::EditorSimulateMode)
        return (editorDir / b.fileName).string();
    if (Remote() && IsCached(b))
        return (cacheDir / b.fileName).string();
    if (IsBuiltin(b))
        return (builtinDir / b.fileName).string();
    return std::nullopt;
}

std::vector<std::string> PackageCore::RemoteURLs(const std::string& fileName) const
{
    std::vector<std::string> urls;
    if (!params.remoteService)
        return urls;
    urls.push_back(params.remoteService->GetRemoteMainURL(fileName));
    urls.push_back(params.remoteService->GetRemoteFallbackURL(fileName));
    return urls;
}

void PackageCore::DropCached(const std::string& fileName)
{
    cached.erase(fileName);
    std::error_code ec;
    fs::remove(cacheDir / fileName, ec);
}

void PackageCore::Log(LogType type, const std::string& text) const
{
    PackageManager::Log(type, text);
}

// ---- bundle loaders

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
    FetchTarget target{info_.fileName, info_.size, info_.hash, core->RemoteURLs(info_.fileName),
        core->cacheDir / info_.fileName, core->tempDir};
    std::weak_ptr<BundleLoader> weak = weak_from_this();
    fetch_ = std::make_shared<FileFetch>(std::move(target), s.loadRetries, s.loadTimeoutSeconds,
        [weak](bool ok, const std::string& error) {
            auto self = weak.lock();
            if (!self)
                return;
            auto core = self->core_.lock();
            if (!core)
                return;
            if (!ok) {
                self->End(nullptr, fmt::format("download of bundle {} failed: {}", self->info_.name, error));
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

// ---- asset providers

void AssetProvider::Start(std::shared_ptr<BundleLoader> loader)
{
    loader_ = std::move(loader);
    ++loader_->refCount;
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
    try {
        object_ = AssetFactory::Create(*entry);
        End(EOperationStatus::Succeed, {});
    } catch (const std::exception& e) {
        End(EOperationStatus::Failed, e.what());
    }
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
        if (auto core = core_.lock())
            core->Log(LogType::Error, fmt::format("package {}: {}", core->name, error_));
    auto handles = handles_;
    for (auto& w : handles)
        if (auto h = w.lock())
            h->OnProviderDone();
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
    return loader_ ? 0.95f * loader_->Progress() : 0.f;
}

void AssetProvider::UpdateProgress()
{
    float p = Progress();
    for (auto& w : handles_)
        if (auto h = w.lock(); h && !h->isDone())
            h->SetProgress(p);
}

// ---- loads and unloads

std::shared_ptr<BundleLoader> PackageCore::LoaderFor(const PackageBundle& bundle)
{
    auto& slot = loaders[bundle.name];
    if (!slot || slot->state() == BundleLoader::State::Failed) {
        slot = std::make_shared<BundleLoader>(weak_from_this(), bundle);
        slot->Start();
    }
    return slot;
}

std::shared_ptr<AssetProvider> PackageCore::MakeProvider(const std::string& location, bool shared)
{
    const PackageAsset* asset = active ? active->FindAsset(location) : nullptr;
    std::string path = asset ? asset->path : std::string();
    if (shared && asset)
        if (auto it = providers.find(path); it != providers.end()) {
            // A failed load is not final: the next load of the path tries again.
            if (it->second->status() != EOperationStatus::Failed)
                return it->second;
            providers.erase(it);
        }
    std::optional<PackageAsset> copy;
    if (asset)
        copy = *asset;
    auto provider = std::make_shared<AssetProvider>(weak_from_this(), copy, path);
    if (!initialized) {
        provider->Fail(fmt::format("package {} is not initialised", name));
        return provider;
    }
    if (!asset) {
        provider->Fail(fmt::format("package {} has no asset at location \"{}\"", name, location));
        return provider;
    }
    if (shared)
        providers[path] = provider;
    provider->Start(LoaderFor(active->bundles[asset->bundle]));
    return provider;
}

void PackageCore::ReleaseLoader(const std::shared_ptr<BundleLoader>& loader)
{
    if (!loader)
        return;
    if (loader->refCount > 0)
        --loader->refCount;
    if (loader->refCount > 0 || !loader->finished())
        return;
    if (loader->bundle())
        loader->bundle()->Unload();
    auto it = loaders.find(loader->info().name);
    if (it != loaders.end() && it->second == loader)
        loaders.erase(it);
}

void PackageCore::TryUnload(const std::string& assetPath)
{
    auto it = providers.find(assetPath);
    if (it == providers.end())
        return;
    auto provider = it->second;
    if (provider->refCount > 0 || !provider->finished())
        return;
    providers.erase(it);
    ReleaseLoader(provider->loader());
}

void PackageCore::UnloadUnused()
{
    std::vector<std::string> unused;
    for (const auto& [path, provider] : providers)
        if (provider->refCount == 0 && provider->finished())
            unused.push_back(path);
    for (const auto& path : unused)
        TryUnload(path);
    std::vector<std::shared_ptr<AssetProvider>> scenes;
    for (auto& provider : sceneProviders) {
        if (provider->refCount == 0 && provider->finished())
            ReleaseLoader(provider->loader());
        else
            scenes.push_back(provider);
    }
    sceneProviders = std::move(scenes);
}

void PackageCore::Update()
{
    for (auto& [path, provider] : providers)
        if (!provider->finished())
            provider->UpdateProgress();
    for (auto& provider : sceneProviders)
        if (!provider->finished())
            provider->UpdateProgress();
}

// ---- handles

HandleBase::~HandleBase()
{
    if (provider_)
        provider_->Detach();
}

void HandleBase::Release()
{
    if (!provider_)
        return;
    auto provider = std::move(provider_);
    provider_.reset();
    asset_.reset();
    provider->Detach();
}

void HandleBase::Finish(EOperationStatus status, std::string error)
{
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
    SetProgress(0.9f);
    if (!suspended_)
        Activate();
}

bool SceneHandle::ActivateScene()
{
    suspended_ = false;
    if (!loaded_ || isDone())
        return false;
    Activate();
    return true;
}

void SceneHandle::Activate()
{
    if (auto scene = std::dynamic_pointer_cast<SceneAsset>(asset_))
        scene->Activate(mode_ == LoadSceneMode::Additive);
    Finish(EOperationStatus::Succeed, {});
}

} // namespace Engine::Packages
