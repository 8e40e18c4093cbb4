/*
 * Decides which file each bundle of a package is read from, and keeps loaded bundles for as long
 * as they are referenced. Initialize has to come first: it lays out the folders, picks the active
 * manifest for the play mode and, in the remote modes, indexes the cache that IsCached,
 * NeedsDownload and LocalPath consult. A load then goes through MakeProvider, which finds the
 * asset in the active manifest and starts its provider on the bundle's shared loader from
 * LoaderFor. Unloading runs the other way: TryUnload and UnloadUnused drop finished providers
 * nobody references, and ReleaseLoader unloads a bundle once its count reaches zero.
 */
#include "Engine/Packages/Internal/PackageCore.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "Engine/IO/FileReader.h"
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
    // Becomes part of the version, hash and manifest file names, so it has to equal the prefix the
    // package was built with, or the stored files are not found.
    return PackageManager::settings().manifestPrefix;
}

// The sandbox paths are put together even when there is no persistent root, and are then merely
// relative, so code that writes to them has to look at hasSandbox first, as Initialize does.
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

Result<std::string> PackageCore::ReadStoredVersion(const fs::path& folder) const
{
    auto text = IO::ReadFile(folder / PackageFiles::VersionFile(Prefix(), name));
    if (!text)
        return Fail(text.error());
    return ParseVersionText(*text);
}

// The checks run from the outside in: both files can be read, the text matches its hash, it
// parses, and it belongs to this package and version. The hash is taken over the text exactly as
// read, so even a changed line ending makes the manifest unusable.
Result<PackageManifest> PackageCore::ReadStoredManifest(const fs::path& folder, const std::string& version) const
{
    auto manifestFile = folder / PackageFiles::ManifestFile(Prefix(), name, version);
    auto text = IO::ReadFile(manifestFile);
    auto hash = IO::ReadFile(folder / PackageFiles::HashFile(Prefix(), name, version));
    if (!text || !hash)
        return Fail(fmt::format("cannot read the manifest {}", manifestFile.string()));
    if (auto expected = ParseHashText(*hash); !expected || Sha256Hex(*text) != *expected)
        return Fail(fmt::format("the manifest {} does not match its hash", manifestFile.string()));
    auto m = PackageManifest::Parse(*text);
    // The hash shows that the two files belong together, not that they are the ones asked for, so
    // the manifest's own name and version are compared too. A failed parse skips this test and is
    // returned as it is.
    if (m && (m->packageName != name || m->packageVersion != version))
        return Fail(fmt::format("the manifest {} belongs to {} {}", manifestFile.string(), m->packageName,
            m->packageVersion));
    return m;
}

// Rebuilds the index from file names and sizes alone; no content is read or hashed here.
// Subfolders and names that IsSafeFileName refuses are left out.
Status PackageCore::IndexCache()
{
    cached.clear();
    std::error_code ec;
    for (fs::directory_iterator it(cacheDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        // Errors of a single entry have their own code, so a file that cannot be examined is
        // merely left out, while an error in ec ends the listing and fails the call.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || !IsSafeFileName(file))
            continue;
        auto size = it->file_size(entryError);
        if (!entryError)
            cached[file] = size;
    }
    if (ec)
        return Fail(fmt::format("cannot list the package cache {}: {}", cacheDir.string(), ec.message()));
    return Ok();
}

namespace {

Status MakeFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A call that reports no error is not taken as proof that a folder is there, so a plain file
    // in its place is turned into an error as well.
    if (!ec && !fs::is_directory(folder, ec))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        return Fail(fmt::format("cannot create the package folder {}: {}", folder.string(), ec.message()));
    return Ok();
}

// PartialPath appends this and PartialOf strips it again, so both have to go by the same suffix.
constexpr std::string_view kPartialSuffix = ".part";

// The bundle file name a partial file of Temp stands for; none for any other file.
std::optional<std::string> PartialOf(const fs::directory_entry& entry)
{
    std::string file = entry.path().filename().string();
    std::error_code ec;
    if (!entry.is_regular_file(ec) || !file.ends_with(kPartialSuffix))
        return std::nullopt;
    // "ab.bundle.part" has 14 characters and the suffix 5, so the first 9 stay: "ab.bundle".
    file.resize(file.size() - kPartialSuffix.size());
    if (!IsSafeFileName(file))
        return std::nullopt;
    return file;
}

// Deletes whatever PartialOf does not recognise, whole subfolders included, and stops at the first
// entry that cannot be removed.
Status ClearTemp(const fs::path& temp)
{
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        if (PartialOf(*it))
            continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError)
            return Fail(fmt::format("cannot empty the package folder {}: {}", temp.string(), removeError.message()));
    }
    if (ec)
        return Fail(fmt::format("cannot list the package folder {}: {}", temp.string(), ec.message()));
    return Ok();
}

} // namespace

// Does not set `initialized`, which MakeProvider tests. In the remote modes success does not mean
// that there is a manifest: `active` may still be null afterwards.
Status PackageCore::Initialize(const InitializeParameters& p)
{
    params = p;
    mode = p.playMode;
    SetFolders();
    // Dropped before anything below can fail, so a failed call does not leave the manifest of an
    // earlier one active.
    active.reset();
    switch (p.playMode) {
    case EPlayMode::EditorSimulateMode: {
        if (p.simulateManifestPath.empty())
            return Fail("editor simulation needs the manifest of a simulation build");
        // The simulated bundles are expected beside their manifest; LocalPath joins their file
        // names to this folder.
        editorDir = p.simulateManifestPath.parent_path();
        auto text = IO::ReadFile(p.simulateManifestPath);
        if (!text)
            return Fail(fmt::format("cannot read the simulated manifest {}", p.simulateManifestPath.string()));
        auto m = PackageManifest::Parse(*text);
        if (!m)
            return Fail(m.error());
        active = std::make_shared<PackageManifest>(std::move(m).value());
        return Ok();
    }
    // The built-in copy is the sole source in this mode, so a missing version or an unusable
    // manifest is a failure here, whereas the remote modes carry on without one.
    case EPlayMode::OfflinePlayMode: {
        auto version = ReadStoredVersion(builtinDir);
        if (!version)
            return Fail(fmt::format("package {} has no built-in copy in {}", name, builtinDir.string()));
        auto m = ReadStoredManifest(builtinDir, *version);
        if (!m)
            return Fail(m.error());
        active = std::make_shared<PackageManifest>(std::move(m).value());
        return Ok();
    }
    case EPlayMode::HostPlayMode:
    case EPlayMode::WebPlayMode: {
        if (!p.remoteService)
            return Fail("a remote play mode needs a remote-address service");
        if (!hasSandbox)
            return Fail("the device has no persistent folder for the package cache");
        for (const auto& folder : {cacheDir, manifestDir})
            if (auto made = MakeFolder(folder); !made)
                return made;
        // Whatever a killed process left half-written is never part of the cache; only the
        // partial files of bundles stay, for their downloads to go on from.
        if (auto made = MakeFolder(tempDir); !made)
            return made;
        if (auto cleared = ClearTemp(tempDir); !cleared)
            return cleared;
        if (auto indexed = IndexCache(); !indexed)
            return indexed;
        // The manifest in the sandbox takes precedence over the built-in one. Without a usable
        // version file the built-in copy is tried silently; a version whose manifest cannot be
        // used is logged first.
        if (auto version = ReadStoredVersion(manifestDir)) {
            auto m = ReadStoredManifest(manifestDir, *version);
            if (m) {
                active = std::make_shared<PackageManifest>(std::move(m).value());
                return Ok();
            }
            Log(LogType::Warning, fmt::format("package {}: the stored manifest is not usable ({}); using the built-in one",
                name, m.error()));
        }
        // Failures are passed over on purpose of the mode: with neither copy usable the call still
        // succeeds and `active` stays null.
        if (auto version = ReadStoredVersion(builtinDir))
            if (auto m = ReadStoredManifest(builtinDir, *version))
                active = std::make_shared<PackageManifest>(std::move(m).value());
        return Ok();
    }
    }
    return Fail("unknown play mode");
}

// The size has to agree with the manifest as well as the name: an indexed file of 900 bytes does
// not count for a bundle of 1000, which NeedsDownload then reports unless it is built in.
bool PackageCore::IsCached(const PackageBundle& b) const
{
    auto it = cached.find(b.fileName);
    return it != cached.end() && it->second == b.size;
}

// Offline, every bundle counts as built in without asking. In the other modes the query service
// decides, and without one nothing is built in.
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

// The order sets the precedence: a cached copy wins over a built-in one. Offline skips the cache
// and takes the built-in folder for every bundle. None is returned in the case where NeedsDownload
// says yes.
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

// The main address comes first and the fallback second. Without a remote service the list is
// empty, so callers cannot count on a first element.
std::vector<std::string> PackageCore::RemoteURLs(const std::string& fileName) const
{
    std::vector<std::string> urls;
    if (!params.remoteService)
        return urls;
    urls.push_back(params.remoteService->GetRemoteMainURL(fileName));
    urls.push_back(params.remoteService->GetRemoteFallbackURL(fileName));
    return urls;
}

// The index entry goes even if the file cannot be removed, so the bundle stops counting as cached
// at once; a later IndexCache would list a file that stayed behind.
void PackageCore::DropCached(const std::string& fileName)
{
    cached.erase(fileName);
    std::error_code ec;
    fs::remove(cacheDir / fileName, ec);
}

fs::path PackageCore::PartialPath(const std::string& fileName) const
{
    return tempDir / (fileName + std::string(kPartialSuffix));
}

// A partial file stays if its bundle is in the active manifest and not yet cached, or if a fetch
// has claimed it and may be writing to it. With no active manifest just the claimed ones stay.
// Errors are ignored, as a leftover costs no more than disk space.
void PackageCore::DropUnusedPartials()
{
    std::unordered_set<std::string> wanted;
    if (active)
        for (const auto& b : active->bundles)
            if (!IsCached(b))
                wanted.insert(b.fileName);
    std::error_code ec;
    for (fs::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
        auto bundle = PartialOf(*it);
        if (bundle && !wanted.count(*bundle) && !partialsInUse.count(*bundle)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

void PackageCore::Log(LogType type, const std::string& text) const
{
    PackageManager::Log(type, text);
}

// ---- loads and unloads

std::shared_ptr<BundleLoader> PackageCore::LoaderFor(const PackageBundle& bundle)
{
    // A bundle name seen for the first time gets an empty slot here, which the next test fills.
    auto& slot = loaders[bundle.name];
    // A failed loader is replaced so that a new load tries again. Whoever still holds the old one
    // keeps it alive through their own pointer.
    if (!slot || slot->state() == BundleLoader::State::Failed) {
        slot = std::make_shared<BundleLoader>(weak_from_this(), bundle);
        slot->Start();
    }
    return slot;
}

// The result is never null: an uninitialised package or an unknown location gives a provider that
// carries the failure. Shared loads of one asset path get the same provider; the others get a new
// one that is not entered in `providers`, so TryUnload does not find it by path.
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
    // The provider is given its own copy of the asset, so it does not depend on a pointer obtained
    // from a manifest that may be replaced while it lives.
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
    // Entered before Start, so that another load of the path finds this provider however early it
    // asks.
    if (shared)
        providers[path] = provider;
    provider->Start(LoaderFor(active->bundles[asset->bundle]));
    return provider;
}

// Gives back one reference. The bundle is unloaded when none are left and the loader has finished;
// an unfinished loader stays in the map even at a count of zero.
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
    // The slot may already hold a newer loader, because LoaderFor replaces failed ones, so it is
    // erased only if it is still this one.
    if (it != loaders.end() && it->second == loader)
        loaders.erase(it);
}

void PackageCore::TryUnload(const std::string& assetPath)
{
    auto it = providers.find(assetPath);
    if (it == providers.end())
        return;
    // This pointer keeps the provider alive after the erase below, which could otherwise destroy
    // it before its loader is read.
    auto provider = it->second;
    if (provider->refCount > 0 || !provider->finished())
        return;
    providers.erase(it);
    ReleaseLoader(provider->loader());
}

void PackageCore::UnloadUnused()
{
    // Paths are collected first because TryUnload erases from `providers`, which would invalidate
    // the iterator of a loop over it.
    std::vector<std::string> unused;
    for (const auto& [path, provider] : providers)
        if (provider->refCount == 0 && provider->finished())
            unused.push_back(path);
    for (const auto& path : unused)
        TryUnload(path);
    // Scene providers are kept in a list rather than by path, so the ones still needed are moved
    // to a new list while the rest give back their loaders.
    std::vector<std::shared_ptr<AssetProvider>> scenes;
    for (auto& provider : sceneProviders) {
        if (provider->refCount == 0 && provider->finished())
            ReleaseLoader(provider->loader());
        else
            scenes.push_back(provider);
    }
    sceneProviders = std::move(scenes);
}

// UpdateProgress must not add or remove providers, since these loops are walking the collections.
void PackageCore::Update()
{
    for (auto& [path, provider] : providers)
        if (!provider->finished())
            provider->UpdateProgress();
    for (auto& provider : sceneProviders)
        if (!provider->finished())
            provider->UpdateProgress();
}

} // namespace Engine::Packages
