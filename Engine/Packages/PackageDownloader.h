#pragma once
// Downloads the bundles of a package that are neither cached nor built in, several at once,
// each with retries after growing delays. Every file is handed to the HTTP client when the
// download begins; the client's worker keeps `concurrency` transfers running (fewer when the
// server says it is busy) and starts the next the moment one ends, so the frame rate does not
// pace the download. Every file is written to its partial file, checked against the
// manifest's size and hash, and only then moved into the cache. When a file fails for good the
// downloader stops its other transfers, ends failed and raises its error callback once; what
// they had received stays in their partial files, so the next download goes on from there.
// A downloader that has ended (failed, cancelled or done) never writes into the cache again.
// Its time-out is the longest a transfer may go without receiving a byte, so large files on a
// slow but live connection are not cut off.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageOperation.h"

namespace Engine::Packages {

class PackageCore;
class FileFetch;

class PackageDownloader : public PackageOperation {
public:
    using ErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;
    using ProgressCallback = std::function<void(int totalCount, int currentCount, int64_t totalBytes, int64_t currentBytes)>;

    PackageDownloader(std::shared_ptr<PackageCore> core, std::vector<PackageBundle> files, int concurrency, int retries,
        double timeoutSeconds);
    ~PackageDownloader() override;

    int TotalDownloadCount() const { return static_cast<int>(files_.size()); }
    int64_t TotalDownloadBytes() const { return totalBytes_; }
    int CurrentDownloadCount() const { return doneCount_; }
    int64_t CurrentDownloadBytes() const;

    ErrorCallback OnDownloadErrorCallback;
    ProgressCallback OnDownloadProgressCallback;

    // Hands every file to the HTTP client at once (once; the package manager then reports the
    // progress every frame).
    void BeginDownload();
    // Stops every transfer; the downloader ends failed without raising its error callback.
    void CancelDownload();

protected:
    void InternalStart() override;
    void InternalUpdate() override;
    void InternalAbort() override { CancelDownload(); }

private:
    void StartAll();
    void OnFileDone(size_t index, const Engine::Status& fetched);
    void StopAll();
    void ReportProgress(bool force);

    std::shared_ptr<PackageCore> core_;
    std::vector<PackageBundle> files_;
    std::vector<std::shared_ptr<FileFetch>> fetches_;
    int concurrency_;
    int retries_;
    double timeout_;
    int64_t totalBytes_ = 0;
    int64_t doneBytes_ = 0;
    // The received bytes of the fetches still running.
    std::shared_ptr<int64_t> runningBytes_ = std::make_shared<int64_t>(0);
    int doneCount_ = 0;
    bool begun_ = false;
    bool ended_ = false;
    int64_t reportedBytes_ = -1;
    int reportedCount_ = -1;
};

} // namespace Engine::Packages
