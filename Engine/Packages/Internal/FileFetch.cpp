#include "Engine/Packages/Internal/FileFetch.h"

#include <fmt/format.h>

#include "Engine/Packages/FileHash.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Core/WorkQueue.h"

namespace Engine::Packages {

namespace fs = std::filesystem;

FileFetch::FileFetch(FetchTarget target, int retries, double timeoutSeconds, Done done)
    : target_(std::move(target)), retries_(retries < 0 ? 0 : retries), timeout_(timeoutSeconds), done_(std::move(done))
{
}

void FileFetch::Start()
{
    std::error_code ec;
    fs::create_directories(target_.tempFolder, ec);
    Attempt();
}

void FileFetch::Attempt()
{
    if (cancelled_ || finished_)
        return;
    if (target_.urls.empty()) {
        End(Fail("no address to download from"));
        return;
    }
    Net::HttpRequest request;
    request.url = target_.urls[static_cast<size_t>(attempt_) % target_.urls.size()];
    request.stallSeconds = timeout_;
    request.toFile = UniqueTempPath(target_.tempFolder, target_.fileName).string();
    std::weak_ptr<FileFetch> weak = weak_from_this();
    request.onProgress = [weak](uint64_t got, int64_t) {
        if (auto self = weak.lock(); self && !self->cancelled_)
            self->received_ = got;
    };
    received_ = 0;
    http_ = Net::HttpClient::I().Send(std::move(request));
    auto self = shared_from_this();
    auto op = http_;
    http_->AddCompleted([self, op](AsyncOperation&) { self->OnResponse(op); });
}

void FileFetch::OnResponse(const std::shared_ptr<Net::HttpOperation>& op)
{
    fs::path temp = op->request().toFile;
    if (cancelled_ || finished_) {
        std::error_code ec;
        fs::remove(temp, ec);
        return;
    }
    http_.reset();
    const auto& response = op->response();
    if (!response.ok()) {
        std::error_code ec;
        fs::remove(temp, ec);
        Retry(response.error());
        return;
    }
    // Hash on a worker so that the other transfers keep flowing.
    auto problem = std::make_shared<std::string>();
    auto expectSize = target_.size;
    auto expectHash = target_.hash;
    auto name = target_.fileName;
    auto self = shared_from_this();
    WorkQueue::I().Run(
        [temp, problem, expectSize, expectHash, name] {
            std::error_code ec;
            auto size = fs::file_size(temp, ec);
            if (ec) {
                *problem = fmt::format("{}: the downloaded file is missing", name);
                return;
            }
            if (size != expectSize) {
                *problem = fmt::format("{}: size {} does not match the manifest's {}", name, size, expectSize);
                return;
            }
            auto hash = Sha256FileHex(temp);
            if (!hash || *hash != expectHash)
                *problem = fmt::format("{}: content does not match the manifest's hash", name);
        },
        [self, temp, problem] { self->OnVerified(temp, *problem); });
}

void FileFetch::OnVerified(const fs::path& temp, const std::string& problem)
{
    std::error_code ec;
    if (cancelled_ || finished_) {
        fs::remove(temp, ec);
        return;
    }
    if (!problem.empty()) {
        fs::remove(temp, ec);
        Retry(problem);
        return;
    }
    fs::create_directories(target_.cachePath.parent_path(), ec);
    fs::rename(temp, target_.cachePath, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        End(Fail(fmt::format("{}: cannot move into the cache: {}", target_.fileName, ec.message())));
        return;
    }
    received_ = target_.size;
    End(Ok());
}

void FileFetch::Retry(const std::string& error)
{
    if (attempt_ >= retries_) {
        End(Fail(error));
        return;
    }
    ++attempt_;
    Attempt();
}

void FileFetch::End(Status outcome)
{
    if (finished_)
        return;
    finished_ = true;
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(outcome);
}

void FileFetch::Cancel()
{
    if (cancelled_ || finished_)
        return;
    cancelled_ = true;
    done_ = nullptr;
    if (http_)
        http_->Abort();
}

} // namespace Engine::Packages
