/*
 * Runs one FileFetch per missing file in a shared transfer group and folds their completions into
 * a single operation result. BeginDownload queues the operation with the package manager and
 * starts the fetches in the same call; each completion comes back through OnFileDone, which marks
 * the file cached, counts it and finishes the operation after the last one. The flag ended_ ties
 * these paths together: it is set before Finish on each of them, so a completion that arrives late
 * is ignored.
 */
#include "Engine/Packages/PackageDownloader.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/Internal/FileFetch.h"
#include "Engine/Packages/Internal/PackageCore.h"
#include "Engine/Packages/PackageManager.h"

namespace Engine::Packages {

PackageDownloader::PackageDownloader(std::shared_ptr<PackageCore> core, std::vector<PackageBundle> files,
    int concurrency, int retries, double timeoutSeconds)
    : core_(std::move(core)), files_(std::move(files)), concurrency_(concurrency < 1 ? 1 : concurrency),
      retries_(retries < 0 ? 0 : retries), timeout_(timeoutSeconds)
{
    // One slot per file, so the index a fetch reports addresses both files_ and fetches_.
    fetches_.resize(files_.size());
    for (const auto& f : files_)
        totalBytes_ += static_cast<int64_t>(f.size);
}

PackageDownloader::~PackageDownloader()
{
    StopAll();
}

int64_t PackageDownloader::CurrentDownloadBytes() const
{
    return doneBytes_ + *runningBytes_;
}

void PackageDownloader::BeginDownload()
{
    if (begun_ || ended_)
        return;
    begun_ = true;
    // This only queues the operation, while StartAll works at once. With every file cached
    // already, the download ends before InternalStart runs, which is why InternalStart tests
    // ended_ first.
    PackageManager::StartOperation(std::static_pointer_cast<PackageDownloader>(shared_from_this()));
    StartAll();
}

void PackageDownloader::InternalStart()
{
    if (ended_)
        return;
    ReportProgress(true);
    // With no files there is no completion to end the operation, so it succeeds here.
    if (files_.empty()) {
        ended_ = true;
        Finish(EOperationStatus::Succeed);
    }
}

void PackageDownloader::InternalUpdate()
{
    if (!ended_)
        ReportProgress(false);
}

void PackageDownloader::StartAll()
{
    // The fetches are owned by this object, so a strong pointer in their callbacks would form a
    // cycle and keep the downloader alive.
    std::weak_ptr<PackageDownloader> weak = std::static_pointer_cast<PackageDownloader>(shared_from_this());
    auto group = std::make_shared<Net::TransferGroup>(concurrency_);
    for (size_t index = 0; index < files_.size() && !ended_; ++index) {
        const auto& file = files_[index];
        // A load may have fetched the file in the meantime.
        if (core_->IsCached(file)) {
            OnFileDone(index, Ok());
            continue;
        }
        auto fetch = std::make_shared<FileFetch>(core_, file, retries_, timeout_, group,
            [weak, index](const Engine::Status& fetched) {
                if (auto self = weak.lock())
                    self->OnFileDone(index, fetched);
            });
        fetch->CountInto(runningBytes_);
        // Stored before Start, so a completion or a cancel that happens inside Start finds the
        // slot filled.
        fetches_[index] = fetch;
        fetch->Start();
    }
}

void PackageDownloader::OnFileDone(size_t index, const Engine::Status& fetched)
{
    if (ended_)
        return;
    const auto& file = files_[index];
    // Emptied first, so the StopAll below does not cancel the fetch that is reporting right now.
    fetches_[index].reset();
    if (!fetched) {
        // One file failed for good: nothing else of this downloader may reach the cache.
        ended_ = true;
        StopAll();
        std::string text = fetched.error().empty() ? fmt::format("{}: download failed", file.fileName) : fetched.error();
        // Called through a copy, so the handler may replace the member while it runs.
        auto callback = OnDownloadErrorCallback;
        if (callback)
            callback(file.fileName, text);
        Finish(EOperationStatus::Failed, text);
        return;
    }
    core_->MarkCached(file.fileName, file.size);
    ++doneCount_;
    doneBytes_ += static_cast<int64_t>(file.size);
    if (doneCount_ == TotalDownloadCount()) {
        ended_ = true;
        ReportProgress(true);
        Finish(EOperationStatus::Succeed);
    }
}

void PackageDownloader::StopAll()
{
    for (auto& f : fetches_) {
        if (f)
            f->Cancel();
        f.reset();
    }
}

void PackageDownloader::CancelDownload()
{
    if (ended_)
        return;
    ended_ = true;
    StopAll();
    Finish(EOperationStatus::Failed, "cancelled");
}

void PackageDownloader::ReportProgress(bool force)
{
    // A file retried from its start begins again at 0; the figure shown never moves back for it.
    int64_t bytes = std::max(CurrentDownloadBytes(), reportedBytes_);
    // Example: after 700 reported bytes a retry drops the sum to 400; bytes stays 700, and nothing
    // is raised until the sum passes 700 or another file is done.
    if (!force && bytes == reportedBytes_ && doneCount_ == reportedCount_)
        return;
    reportedBytes_ = bytes;
    reportedCount_ = doneCount_;
    auto callback = OnDownloadProgressCallback;
    if (callback)
        callback(TotalDownloadCount(), doneCount_, totalBytes_, bytes);
}

} // namespace Engine::Packages
