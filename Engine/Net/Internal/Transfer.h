#pragma once
// One transfer as the HTTP client's worker sees it: what it keeps of the request, its
// attempts so far, and the easy handle of the attempt in flight with what has come back.
// The scheduler owns it and decides its attempts; the network transport drives its handle.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Result.h"
#include "Engine/Net/Internal/FileSink.h"
#include "Engine/Net/RetryPolicy.h"
#include "Engine/Net/TransferGroup.h"

namespace Engine::Net {

struct HttpRequest;

class TransferEvents;

class Transfer {
public:
    using Clock = std::chrono::steady_clock;

    Transfer(uint64_t id, const HttpRequest& request, std::string url, std::string fallbackUrl);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Opens the file and makes the easy handle of the attempt the scheduler has counted in
    // `attempts`; what comes back is told to `events`.
    Status Begin(TransferEvents& events);
    // Gives the easy handle of the attempt back; the file stays as the attempt left it.
    void EndAttempt();
    // What the attempt that ended with `code` came to: the HTTP status, whether it timed out,
    // and a failure with its readable text.
    Status Outcome(CURLcode code, bool stalled);
    // What an attempt that the scheduler ends for its time comes to: no byte for the request's
    // stall time (`stalled`), or past its time as a whole.
    Status Expired(bool stalled) { return Outcome(stalled ? CURLE_OK : CURLE_OPERATION_TIMEDOUT, stalled); }
    // The scheduler refuses the body: past the request's limit, by the length the reply
    // announced (-1 when the bytes themselves passed it).
    void PastLimit(int64_t announced)
    {
        tooLarge_ = true;
        announced_ = announced;
    }

    // A reply by which the server says it is busy.
    bool Busy() const { return status == 503 || status == 429; }
    // A reply after which the bytes kept for resuming are no use.
    bool RefusedRange() const { return status == 416 || rangeMismatch_; }
    // The body passed the request's limit, so asking again brings the same body (an error
    // reply is an error of its own, whatever its length).
    bool TooLarge() const { return tooLarge_ && status < 400; }

    const uint64_t id;
    const std::string url;
    const std::string fallbackUrl;
    const std::string method;
    const std::string requestBody;
    const std::vector<std::pair<std::string, std::string>> requestHeaders;
    const double timeoutSeconds;
    const double stallSeconds;
    const RetryPolicy retry;
    const std::shared_ptr<TransferGroup> group;
    const bool acceptCompressed;
    const uint64_t maxBodyBytes;
    const std::function<Status(const std::string&)> verify;
    std::shared_ptr<FileSink> sink;

    // The scheduler's, across attempts.
    int attempts = 0;
    Clock::time_point notBefore;
    bool retryPending = false;
    // The scheduler's, of the attempt in flight.
    Clock::time_point begunAt;
    Clock::time_point heardAt;

    // The attempt in flight, or the last one.
    CURL* easy = nullptr;
    long status = 0;
    bool timedOut = false;
    std::string body;
    uint64_t received = 0;
    uint64_t resumedFrom = 0;
    double retryAfterSeconds = -1;

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);
    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    // At the first bytes of a body: keeps, replaces or drops what the file holds.
    bool StartBody();
    void Configure(const std::string& address, uint64_t rangeFrom);
    std::string ErrorText(CURLcode code, bool stalled);

    TransferEvents* events_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string reason_;
    std::string contentRange_;
    bool bodyStarted_ = false;
    bool discardBody_ = false;
    bool rangeMismatch_ = false;
    bool tooLarge_ = false;
    bool encoded_ = false;
    int64_t announced_ = -1;
    char errbuf_[CURL_ERROR_SIZE] = {};
};

} // namespace Engine::Net
