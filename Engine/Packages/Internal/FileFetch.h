#pragma once
// One verified download of a bundle file into the cache. The body goes to the bundle's partial
// file in the package's Temp folder, is checked against the manifest's size and SHA-256 off
// the main thread, and only then is renamed into the cache. Bundle names are content hashes,
// so a partial file left by a stopped transfer, a lost connection or a killed process is the
// start of the same content: the next fetch goes on from it with a range request (one that is
// whole already only needs its check). Retries
// (main and fallback address in turn, after growing delays) run inside the HTTP client. Once
// cancelled, the fetch never renames anything.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/Result.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageManifest.h"

namespace Engine::Packages {

class PackageCore;

class FileFetch : public std::enable_shared_from_this<FileFetch> {
public:
    using Done = std::function<void(const Status& outcome)>;

    // `group` shares its slots with the other fetches of a download; none for a single load.
    FileFetch(std::shared_ptr<PackageCore> core, PackageBundle bundle, int retries, double timeoutSeconds,
        std::shared_ptr<Net::TransferGroup> group, Done done);
    ~FileFetch();
    void Start();
    void Cancel();
    // Bytes of the file so far, those of an earlier partial transfer included.
    uint64_t received() const { return received_; }
    // Keeps the received bytes of this fetch, while it runs, in the tally (which a download
    // shares among its fetches), so that the sum needs no pass over them.
    void CountInto(std::shared_ptr<int64_t> tally) { tally_ = std::move(tally); }
    bool finished() const { return finished_; }

private:
    void Send();
    void OnResponse(const std::shared_ptr<Net::HttpOperation>& op);
    void MoveIntoCache();
    void End(Status outcome);
    void ReleasePartial();
    void SetReceived(uint64_t bytes);

    std::weak_ptr<PackageCore> core_;
    PackageBundle bundle_;
    int retries_;
    double timeout_;
    std::shared_ptr<Net::TransferGroup> group_;
    Done done_;
    std::filesystem::path temp_;
    bool claimed_ = false;   // this fetch writes the bundle's partial file
    bool cancelled_ = false;
    bool finished_ = false;
    uint64_t received_ = 0;
    std::shared_ptr<int64_t> tally_;
    std::shared_ptr<Net::HttpOperation> http_;
};

} // namespace Engine::Packages
