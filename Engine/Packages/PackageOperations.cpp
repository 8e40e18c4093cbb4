/*
 * Runs the package's operations against a shared PackageCore, each starting its work in
 * InternalStart. Initialisation and the cache clean-up finish inside that call, while the version
 * request and the manifest update may wait for FetchText, which tries up to two addresses and
 * reports through a callback. Initialisation has to succeed first, since the others fail without
 * it. A downloaded manifest becomes the active one only after its hash, package name and version
 * have matched and its files are stored. The clean-up then judges cached files by that active
 * manifest.
 */
#include "Engine/Packages/PackageOperations.h"

#include <chrono>
#include <unordered_set>

#include <fmt/format.h>

#include "Engine/Packages/FileHash.h"
#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageFiles.h"

namespace Engine::Packages {

namespace fs = std::filesystem;

namespace {

// Seconds on the steady clock, so a change of the system time cannot stretch or cut a deadline;
// only the difference between two readings has a meaning.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

using TextThen = std::function<void(Result<std::string> body)>;

// Sends a GET to the main address, then to the fallback one, within one deadline.
void FetchText(const std::shared_ptr<PackageCore>& core, const std::string& fileName, const std::string& query,
    double deadline, bool fallback, std::shared_ptr<Net::HttpOperation>& slot, TextThen then)
{
    // Each path ends in a call of then or hands over to the fallback attempt. The early failures
    // call it before FetchText returns, so a caller has to be ready for its callback to run inside
    // the call.
    auto urls = core->RemoteURLs(fileName);
    if (urls.empty()) {
        then(Fail("the package has no remote-address service"));
        return;
    }
    // The fallback gets only what the main address left over: with a timeout of 10 seconds and a
    // failure after 7, about 3 remain.
    double left = deadline - Now();
    if (left <= 0) {
        then(Fail("timed out"));
        return;
    }
    // A non-empty list has to hold both addresses, the main one at 0 and the fallback at 1.
    std::string url = urls[fallback ? 1 : 0];
    if (!query.empty())
        url += (url.find('?') == std::string::npos ? "?" : "&") + query;
    auto op = Net::HttpClient::I().Get(url, left);
    // The slot lets the owning operation abort the request in flight; the fallback overwrites it,
    // so an abort reaches the current request. It is filled before the callback is attached
    // because the callback leads to its reset.
    slot = op;
    std::weak_ptr<PackageCore> weakCore = core;
    // The slot is captured by reference and is a member of the waiting operation, so then has to
    // keep that operation alive; the callers below do so by capturing self.
    op->AddCompleted([op, weakCore, fileName, query, deadline, fallback, &slot, then](AsyncOperation&) {
        const auto& r = op->response();
        if (r.ok()) {
            then(r.body);
            return;
        }
        auto core = weakCore.lock();
        // An abort must not set off a second request, so its error text ends the chain here. Other
        // failures of the main address move on to the fallback.
        if (!fallback && core && r.error() != "aborted") {
            FetchText(core, fileName, query, deadline, true, slot, then);
            return;
        }
        then(Fail(fmt::format("{}: {}", op->request().url, r.error())));
    });
}

} // namespace

// ---- initialisation

InitializationOperation::InitializationOperation(std::shared_ptr<PackageCore> core, InitializeParameters parameters)
    : core_(std::move(core)), parameters_(std::move(parameters))
{
}

std::string InitializationOperation::PackageVersion() const
{
    // Looked up in the core at the time of the call, so after a later manifest update this gives
    // the newer version.
    return Succeeded() && core_->active ? core_->active->packageVersion : std::string();
}

void InitializationOperation::InternalStart()
{
    if (core_->initialized) {
        Finish(EOperationStatus::Failed, fmt::format("package {} is initialised already", core_->name));
        return;
    }
    // The flag is up only while Initialize runs below, so this catches a second initialisation
    // started from within it.
    if (core_->initializing) {
        Finish(EOperationStatus::Failed, fmt::format("package {} is being initialised", core_->name));
        return;
    }
    core_->initializing = true;
    Engine::Status initialized = Ok();
    // An exception becomes an ordinary failure, so the code below still lowers the initializing
    // flag and a retry is not turned away.
    try {
        initialized = core_->Initialize(parameters_);
    } catch (const std::exception& e) {
        initialized = Fail(e.what());
    }
    core_->initializing = false;
    if (!initialized) {
        // A failed initialisation leaves the package as it was before, so it can run again.
        core_->active.reset();
        Finish(EOperationStatus::Failed, fmt::format("package {}: {}", core_->name, initialized.error()));
        return;
    }
    // Set before Finish, because a listener on the completed event may start an operation that
    // requires an initialised package.
    core_->initialized = true;
    Finish(EOperationStatus::Succeed);
}

// ---- the newest version

RequestPackageVersionOperation::RequestPackageVersionOperation(std::shared_ptr<PackageCore> core, bool appendTimeTicks,
    double timeoutSeconds)
    : core_(std::move(core)), appendTimeTicks_(appendTimeTicks), timeout_(timeoutSeconds)
{
}

void RequestPackageVersionOperation::InternalStart()
{
    if (!core_->initialized) {
        Finish(EOperationStatus::Failed, fmt::format("package {} is not initialised", core_->name));
        return;
    }
    std::string query;
    // The clock's tick count makes the address differ from one request to the next, which keeps a
    // cache on the way from answering with an old version text.
    if (appendTimeTicks_)
        query = fmt::format("{}", std::chrono::system_clock::now().time_since_epoch().count());
    // A timeout of zero or less means practically no limit: a billion seconds.
    double deadline = Now() + (timeout_ > 0 ? timeout_ : 1e9);
    // The callback shares ownership of the operation, so the operation lives until the reply is
    // handled even if its caller has dropped it.
    auto self = std::static_pointer_cast<RequestPackageVersionOperation>(shared_from_this());
    FetchText(core_, PackageFiles::VersionFile(core_->Prefix(), core_->name), query, deadline, false, http_,
        [self](Result<std::string> body) {
            self->http_.reset();
            // A reply that comes in after an abort finds the operation finished and is dropped.
            if (self->isDone())
                return;
            if (!body) {
                self->Finish(EOperationStatus::Failed,
                    fmt::format("cannot get the version of package {}: {}", self->core_->name, body.error()));
                return;
            }
            auto version = ParseVersionText(body.value());
            if (!version) {
                self->Finish(EOperationStatus::Failed,
                    fmt::format("package {}: the server's version text is not usable", self->core_->name));
                return;
            }
            self->version_ = std::move(*version);
            self->Finish(EOperationStatus::Succeed);
        });
}

void RequestPackageVersionOperation::InternalAbort()
{
    // Stops the transfer; the Finish after it has an effect only if the request's own callback has
    // not finished the operation already.
    if (http_)
        http_->Abort();
    Finish(EOperationStatus::Failed, "aborted");
}

// ---- the manifest update

UpdatePackageManifestOperation::UpdatePackageManifestOperation(std::shared_ptr<PackageCore> core, std::string version,
    bool autoSaveVersion, double timeoutSeconds)
    : core_(std::move(core)), version_(std::move(version)), autoSave_(autoSaveVersion), timeout_(timeoutSeconds)
{
}

void UpdatePackageManifestOperation::InternalStart()
{
    if (!core_->initialized) {
        Finish(EOperationStatus::Failed, fmt::format("package {} is not initialised", core_->name));
        return;
    }
    // The version becomes part of file names, both on disk and in the download address, so it is
    // checked before either is built.
    if (!IsSafeVersion(version_)) {
        Finish(EOperationStatus::Failed, fmt::format("package {}: \"{}\" is not a usable version", core_->name, version_));
        return;
    }
    if (core_->active && core_->active->packageVersion == version_) {
        Finish(EOperationStatus::Succeed);
        return;
    }
    // A stored manifest of this version replaces both downloads, so switching back to a version
    // fetched earlier needs no network.
    if (auto stored = core_->ReadStoredManifest(core_->manifestDir, version_)) {
        core_->active = std::make_shared<PackageManifest>(std::move(stored).value());
        if (autoSave_) {
            auto written = WriteFileAtomic(core_->manifestDir / PackageFiles::VersionFile(core_->Prefix(), core_->name),
                version_);
            if (!written) {
                Finish(EOperationStatus::Failed, written.error());
                return;
            }
        }
        Finish(EOperationStatus::Succeed);
        return;
    }
    // The hash and the manifest are asked for at once; the manifest is checked once both are in.
    auto self = std::static_pointer_cast<UpdatePackageManifestOperation>(shared_from_this());
    // Both files share one deadline, so the timeout covers the whole update and not each download.
    double deadline = Now() + (timeout_ > 0 ? timeout_ : 1e9);
    auto prefix = core_->Prefix();
    // An immediate failure here runs Settle before the manifest has been requested; Settle then
    // returns, and the second callback brings the result.
    FetchText(core_, PackageFiles::HashFile(prefix, core_->name, version_), {}, deadline, false, http_,
        [self](Result<std::string> hash) {
            self->http_.reset();
            self->hash_ = std::move(hash);
            self->Settle();
        });
    FetchText(core_, PackageFiles::ManifestFile(prefix, core_->name, version_), {}, deadline, false, manifestHttp_,
        [self](Result<std::string> text) {
            self->manifestHttp_.reset();
            self->manifest_ = std::move(text);
            self->Settle();
        });
}

void UpdatePackageManifestOperation::Settle()
{
    // Runs once for each reply, in either order; the first call finds the other optional still
    // empty and leaves. An abort in between is caught by isDone.
    if (isDone() || !hash_ || !manifest_)
        return;
    if (!*hash_) {
        Finish(EOperationStatus::Failed, fmt::format("cannot get the manifest hash: {}", hash_->error()));
        return;
    }
    // Also normalises the text: blanks and line breaks around the digits are gone before the
    // comparison in Accept.
    auto parsed = ParseHashText(hash_->value());
    if (!parsed) {
        Finish(EOperationStatus::Failed,
            fmt::format("package {}: the manifest hash of {} is not a hash", core_->name, version_));
        return;
    }
    if (!*manifest_) {
        Finish(EOperationStatus::Failed, fmt::format("cannot get the manifest: {}", manifest_->error()));
        return;
    }
    hashText_ = std::move(*parsed);
    manifestText_ = std::move(*manifest_).value();
    Accept();
}

void UpdatePackageManifestOperation::Accept()
{
    // The hash covers the text exactly as received, so it is compared before parsing; a cut or
    // altered download stops here.
    if (Sha256Hex(manifestText_) != hashText_) {
        Finish(EOperationStatus::Failed, fmt::format("package {}: the manifest of {} does not match its hash",
            core_->name, version_));
        return;
    }
    auto m = PackageManifest::Parse(manifestText_);
    if (!m) {
        Finish(EOperationStatus::Failed, fmt::format("package {}: {}", core_->name, m.error()));
        return;
    }
    // A matching hash proves only that the two files belong together. A manifest of version 1.1
    // published under the file name of 1.0 would pass it and is refused here.
    if (m->packageName != core_->name || m->packageVersion != version_) {
        Finish(EOperationStatus::Failed, fmt::format("package {}: the manifest of {} is for {} {}", core_->name,
            version_, m->packageName, m->packageVersion));
        return;
    }
    // The manifest and its hash are stored always (so a later launch needs no download);
    // the version file only when asked, and last, so it never names a missing manifest.
    auto prefix = core_->Prefix();
    // Each write runs only if the one before it succeeded, and the first failure is the one
    // reported. Until all are done the previous manifest stays active.
    auto written = WriteFileAtomic(core_->manifestDir / PackageFiles::HashFile(prefix, core_->name, version_), hashText_);
    if (written)
        written = WriteFileAtomic(core_->manifestDir / PackageFiles::ManifestFile(prefix, core_->name, version_),
            manifestText_);
    if (written && autoSave_)
        written = WriteFileAtomic(core_->manifestDir / PackageFiles::VersionFile(prefix, core_->name), version_);
    if (!written) {
        Finish(EOperationStatus::Failed, fmt::format("package {}: {}", core_->name, written.error()));
        return;
    }
    // The pointer is replaced and the old manifest is left unchanged, so code that still holds the
    // old one can finish with it.
    core_->active = std::make_shared<PackageManifest>(std::move(m).value());
    Finish(EOperationStatus::Succeed);
}

void UpdatePackageManifestOperation::InternalAbort()
{
    // The braces copy both pointers, so a callback that resets a member during Abort cannot take
    // the request away from under the loop.
    for (const auto& http : {http_, manifestHttp_})
        if (http)
            http->Abort();
    Finish(EOperationStatus::Failed, "aborted");
}

// ---- clean-up

void ClearUnusedCacheFilesOperation::InternalStart()
{
    if (!core_->initialized || !core_->active) {
        Finish(EOperationStatus::Failed, fmt::format("package {} has no active manifest", core_->name));
        return;
    }
    // File names come from the content hash, so a bundle unchanged between two versions keeps its
    // name and stays cached.
    std::unordered_set<std::string> used;
    for (const auto& b : core_->active->bundles)
        used.insert(b.fileName);
    // Names are collected first because DropCached may change the map being walked. With a, b and
    // c cached and a manifest listing a and c, only b is dropped and the count becomes 1.
    std::vector<std::string> unused;
    for (const auto& [file, size] : core_->cached)
        if (!used.count(file))
            unused.push_back(file);
    for (const auto& file : unused) {
        core_->DropCached(file);
        ++removed_;
    }
    // Partial downloads are handled apart from the cached files and do not add to removed_.
    core_->DropUnusedPartials();
    Finish(EOperationStatus::Succeed);
}

} // namespace Engine::Packages
