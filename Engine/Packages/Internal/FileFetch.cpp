/*
 * Downloads one bundle into a temporary file, checks it against the manifest and renames it into
 * the cache. Start looks at what an earlier fetch left behind and either checks it or calls Send;
 * success goes through MoveIntoCache to End, and errors go to End directly. End reports through
 * done_ once, while Cancel drops done_ so that nothing is reported. The tally, when set, is a
 * running total from which a fetch takes its own bytes back when it ends or is cancelled.
 */
#include "Engine/Packages/Internal/FileFetch.h"

#include <filesystem>

#include <fmt/format.h>

#include "Engine/Core/WorkQueue.h"
#include "Engine/Packages/FileHash.h"
#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

namespace fs = std::filesystem;

FileFetch::FileFetch(std::shared_ptr<PackageCore> core, PackageBundle bundle, int retries, double timeoutSeconds,
    std::shared_ptr<Net::TransferGroup> group, Done done)
    : core_(core), bundle_(std::move(bundle)), retries_(retries < 0 ? 0 : retries), timeout_(timeoutSeconds),
      group_(std::move(group)), done_(std::move(done))
{
}

FileFetch::~FileFetch()
{
    ReleasePartial();
}

namespace {

// The check of a whole downloaded file against its manifest entry; runs off the main thread.
std::function<Status(const std::string&)> CheckAgainst(const PackageBundle& bundle)
{
    // The fields are copied so that the check does not depend on the fetch staying alive. The size
    // goes first because it is cheap, while the hash reads the whole file.
    return [name = bundle.fileName, size = bundle.size, hash = bundle.hash](const std::string& file) -> Status {
        std::error_code ec;
        auto got = fs::file_size(file, ec);
        if (ec)
            return Fail(fmt::format("{}: the downloaded file is missing", name));
        if (got != size)
            return Fail(fmt::format("{}: size {} does not match the manifest's {}", name, got, size));
        auto actual = Sha256FileHex(file);
        if (!actual || *actual != hash)
            return Fail(fmt::format("{}: content does not match the manifest's hash", name));
        return Ok();
    };
}

} // namespace

void FileFetch::Start()
{
    auto core = core_.lock();
    if (!core) {
        End(Fail("the package is gone"));
        return;
    }
    // Two fetches of one bundle at once (a load during the download) must not share a file:
    // the second takes a file of its own and starts from the beginning.
    claimed_ = core->ClaimPartial(bundle_.fileName);
    temp_ = claimed_ ? core->PartialPath(bundle_.fileName) : UniqueTempPath(core->tempDir, bundle_.fileName);
    std::error_code ec;
    // For a bundle of 1000 bytes, a missing file or one of 400 bytes goes straight to Send, one of
    // 1200 is deleted first, and one of exactly 1000 is checked without a request.
    auto size = claimed_ ? fs::file_size(temp_, ec) : 0;
    if (ec || size < bundle_.size) {
        Send();
        return;
    }
    // A partial file as long as the bundle may be a whole download that was stopped before its
    // check; a longer one cannot be the bundle.
    if (size > bundle_.size) {
        fs::remove(temp_, ec);
        Send();
        return;
    }
    SetReceived(size);
    auto check = CheckAgainst(bundle_);
    auto file = temp_.string();
    // Shared by the worker, which writes it, and the completion, which reads it; both can run
    // after Start has returned.
    auto outcome = std::make_shared<Status>(Ok());
    std::weak_ptr<FileFetch> weak = weak_from_this();
    WorkQueue::I().Run([check, file, outcome] { *outcome = check(file); },
        [weak, outcome] {
            auto self = weak.lock();
            if (!self || self->cancelled_ || self->finished_)
                return;
            if (*outcome) {
                self->MoveIntoCache();
                return;
            }
            // A whole file with wrong content must go before Send, which asks to resume a claimed
            // file. The count drops back to 0 with it.
            std::error_code ignored;
            fs::remove(self->temp_, ignored);
            self->SetReceived(0);
            self->Send();
        });
}

void FileFetch::Send()
{
    auto core = core_.lock();
    if (!core) {
        End(Fail("the package is gone"));
        return;
    }
    auto urls = core->RemoteURLs(bundle_.fileName);
    if (urls.empty()) {
        End(Fail("no address to download from"));
        return;
    }
    const auto& s = PackageManager::settings();
    Net::HttpRequest request;
    request.url = urls[0];
    request.fallbackUrl = urls.size() > 1 ? urls[1] : std::string();
    request.stallSeconds = timeout_;
    request.retry = Net::RetryPolicy{retries_, s.retryDelaySeconds, s.maxRetryDelaySeconds};
    request.group = group_;
    request.toFile = temp_.string();
    // Only the claimed partial file can hold bytes from an earlier fetch; the other kind is this
    // fetch's own.
    request.resume = claimed_;
    request.verify = CheckAgainst(bundle_);
    std::weak_ptr<FileFetch> weak = weak_from_this();
    request.onProgress = [weak](uint64_t got, int64_t) {
        if (auto self = weak.lock(); self && !self->cancelled_)
            self->SetReceived(got);
    };
    http_ = Net::HttpClient::I().Send(std::move(request));
    // OnResponse clears http_ before it reads the response, so the callback carries its own
    // reference to the operation.
    auto op = http_;
    http_->AddCompleted([weak, op](AsyncOperation&) {
        if (auto self = weak.lock())
            self->OnResponse(op);
    });
}

void FileFetch::OnResponse(const std::shared_ptr<Net::HttpOperation>& op)
{
    http_.reset();
    if (cancelled_ || finished_)
        return;
    const auto& response = op->response();
    if (!response.ok()) {
        End(Fail(response.error()));
        return;
    }
    MoveIntoCache();
}

void FileFetch::MoveIntoCache()
{
    auto core = core_.lock();
    if (!core) {
        End(Fail("the package is gone"));
        return;
    }
    std::error_code ec;
    // The file gets its cache name only once the download is complete. If the rename fails, the
    // temporary file is deleted and the next fetch starts afresh.
    fs::rename(temp_, core->cacheDir / bundle_.fileName, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
        End(Fail(fmt::format("{}: cannot move into the cache: {}", bundle_.fileName, ec.message())));
        return;
    }
    SetReceived(bundle_.size);
    End(Ok());
}

void FileFetch::SetReceived(uint64_t bytes)
{
    // Adds only the difference, so repeated reports are not counted twice. It is signed because
    // the count can fall, as from 1000 back to 0.
    if (tally_ && !finished_ && !cancelled_)
        *tally_ += static_cast<int64_t>(bytes) - static_cast<int64_t>(received_);
    received_ = bytes;
}

void FileFetch::End(Status outcome)
{
    if (finished_)
        return;
    if (tally_ && !cancelled_)
        *tally_ -= static_cast<int64_t>(received_);
    finished_ = true;
    ReleasePartial();
    // The callback may release this fetch, so it is moved to a local and called last, when the
    // claim is back and the state is final.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(outcome);
}

void FileFetch::Cancel()
{
    if (cancelled_ || finished_)
        return;
    if (tally_)
        *tally_ -= static_cast<int64_t>(received_);
    // Set before Abort, so that a completion arriving from it makes OnResponse return early.
    cancelled_ = true;
    done_ = nullptr;
    // The partial file stays for the next fetch of the bundle.
    if (http_)
        http_->Abort();
    http_.reset();
    ReleasePartial();
}

void FileFetch::ReleasePartial()
{
    if (!claimed_)
        return;
    // End, Cancel and the destructor all come here. Clearing the flag makes later calls do
    // nothing, so they cannot release a claim that another fetch has taken since.
    claimed_ = false;
    if (auto core = core_.lock())
        core->ReleasePartial(bundle_.fileName);
}

} // namespace Engine::Packages
