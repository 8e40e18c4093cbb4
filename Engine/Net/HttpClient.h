#pragma once
// The engine's HTTP client. Transfers run on one background thread (many at once); their
// progress and completion reach the caller on the main thread, in the frame's async phase
// (or in an explicit Pump or Wait for code that runs without a frame loop). Retries, the
// slots of a group of transfers and the check of a downloaded file all run off the main
// thread, so a transfer that ends makes room for the next one at once, whatever the frame rate.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Core/Connection.h"
#include "Engine/Core/Result.h"
#include "Engine/Core/ThreadOwner.h"
#include "Engine/Net/RetryPolicy.h"
#include "Engine/Net/TransferGroup.h"

namespace Engine {
class FrameHooks;
}

namespace Engine::Net {

struct HttpRequest {
    // http, https or file. Characters that may not stand in a URL (a blank, non-ASCII bytes)
    // are percent-encoded by the client, so callers pass the text as they built it.
    std::string url;
    // When set, retries alternate between url and this address.
    std::string fallbackUrl;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                 // sent with POST/PUT
    double timeoutSeconds = 0;        // each attempt as a whole; 0 = none
    double stallSeconds = 0;          // abort an attempt when no byte arrives for this long; 0 = none
    RetryPolicy retry;
    std::shared_ptr<TransferGroup> group;
    // Asks for a compressed body (gzip, deflate) and hands it on decoded; a server may also
    // compress unasked. Resumed transfers never ask: their ranges are of the stored bytes.
    bool acceptCompressed = true;
    // The most bytes of body the caller takes (after decoding, resumed bytes included); 0 = no
    // limit. A reply that announces a longer body, or whose bytes pass the limit as they arrive,
    // is stopped there and fails without a retry; its file is removed.
    uint64_t maxBodyBytes = 0;
    // When set, the body is streamed into this file instead of memory. The file is created
    // (or truncated) when the transfer starts. When the transfer fails for any reason (network
    // error, time-out, HTTP status of 400 or above, abort, shutdown) the file is removed, so a
    // file that exists after completion holds a whole body.
    std::string toFile;
    // With toFile: the bytes the file holds already are the start of the body. The transfer
    // asks for the rest with a range request and appends it; a server that ignores the range
    // sends the whole body, which replaces them. A failed or stopped transfer keeps what has
    // arrived, for the next one to go on from, except when the server refused the range (416)
    // or the file could not be written.
    bool resume = false;
    // With toFile: checks the whole body once it is in the file, on a worker thread, before
    // the transfer completes. A failure removes the file and counts as a failed attempt.
    std::function<Status(const std::string& file)> verify;
    // Called on the main thread as bytes arrive (received, expected or -1); with resume, both
    // count the bytes kept from before.
    std::function<void(uint64_t, int64_t)> onProgress;
};

struct HttpResponse {
    long status = 0;                  // HTTP status; 0 when no response came (and for file URLs)
    std::string body;                 // empty when streamed to a file
    uint64_t received = 0;            // bytes of body received by the last attempt
    uint64_t resumedFrom = 0;         // bytes of the file the last attempt went on from
    int attempts = 0;                 // attempts made, retries included
    bool timedOut = false;
    // A failure says what went wrong in a readable text: the network error, a text beginning
    // with "timed out", "aborted", "the body is larger than" (past maxBodyBytes), or
    // "HTTP <status>" (and the reason phrase when the server sent one) for statuses of 400 and
    // above; a failed check gives its own text.
    Status outcome;
    bool ok() const { return outcome.ok(); }
    const std::string& error() const { return outcome.error(); }
};

class HttpOperation : public AsyncOperation {
public:
    const HttpRequest& request() const { return request_; }
    const HttpResponse& response() const { return response_; }
    // Stops the transfer at once (nothing more is written to its file, which is removed unless
    // the request resumes); the operation then completes with the error "aborted" at the next
    // Pump. Does nothing on an operation that has completed.
    void Abort();

private:
    friend class HttpClient;
    HttpRequest request_;
    HttpResponse response_;
    uint64_t id_ = 0;
};

// Its entries belong to the thread that made it (the main thread); builds with assertions
// check that every call comes from there.
class HttpClient {
public:
    static HttpClient& I();

    // Hooks Pump into the frame. The checks of downloaded files run on the work queue, which
    // must outlive the client.
    explicit HttpClient(FrameHooks& frame);

    // Queues a transfer; it starts at once unless its group's slots are taken. The operation
    // completes on the main thread; the client keeps it alive until then.
    std::shared_ptr<HttpOperation> Send(HttpRequest request);
    std::shared_ptr<HttpOperation> Get(std::string url, double timeoutSeconds = 0);

    // Delivers progress and completions that have arrived; it runs in the frame's Async phase.
    void Pump();
    // Pumps until the operation is done or the time runs out (tools and tests without frames).
    bool Wait(const HttpOperation& op, double seconds);
    // Transfers sent and not yet delivered as complete.
    size_t inFlight() const;

    // Percent-encodes every byte that may not stand in a URL as it is: RFC 3986 unreserved and
    // reserved characters are kept, so is a "%" that already starts an escape; a blank becomes
    // %20, non-ASCII bytes and other characters become %XX.
    static std::string EscapeURL(std::string_view url);

    // Tests: stops every transfer without a callback (their files removed unless they resume),
    // joins the worker and starts afresh on the next Send.
    static void ResetForTests();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    friend class HttpOperation;
    struct Delivery;
    static void Deliver(Delivery& d);
    void Abort(uint64_t id);
    void Shutdown();
    // Runs in a child made by fork(), which has no worker thread: the child forgets the
    // parent's transfers (they never complete there) and starts afresh on its next Send.
    static void ForgetAfterFork();
    // The client of the engine's services, if they are made.
    static HttpClient* Live();

    struct Impl;
    ThreadOwner owner_;
    std::unique_ptr<Impl> impl_;
    Connection pump_;
};

} // namespace Engine::Net
