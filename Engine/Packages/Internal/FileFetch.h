#pragma once
// One verified download: the body goes to a temporary file of its own, is checked against
// the expected size and SHA-256 on a worker thread, and only then is renamed into the cache.
// Failed attempts are retried (main and fallback address in turn). Once cancelled, the fetch
// never renames anything and removes its temporary file when the transfer has stopped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Net/HttpClient.h"

namespace Engine::Packages {

struct FetchTarget {
    std::string fileName;
    uint64_t size = 0;
    std::string hash;
    std::vector<std::string> urls;     // tried in turn, attempt by attempt
    std::filesystem::path cachePath;
    std::filesystem::path tempFolder;
};

class FileFetch : public std::enable_shared_from_this<FileFetch> {
public:
    using Done = std::function<void(const Status& outcome)>;

    FileFetch(FetchTarget target, int retries, double timeoutSeconds, Done done);
    void Start();
    void Cancel();
    uint64_t received() const { return received_; }
    bool finished() const { return finished_; }
    const FetchTarget& target() const { return target_; }

private:
    void Attempt();
    void OnResponse(const std::shared_ptr<Net::HttpOperation>& op);
    void OnVerified(const std::filesystem::path& temp, const std::string& problem);
    void Retry(const std::string& error);
    void End(Status outcome);

    FetchTarget target_;
    int retries_;
    double timeout_;
    Done done_;
    int attempt_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    uint64_t received_ = 0;
    std::shared_ptr<Net::HttpOperation> http_;
};

} // namespace Engine::Packages
