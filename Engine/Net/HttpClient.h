#pragma once
// The engine's HTTP client. Transfers run on one background thread (many at once); their
// progress and completion reach the caller on the main thread, in the frame's async phase
// (or in an explicit Pump for code that runs without a frame loop).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/AsyncOperation.h"

namespace Engine::Net {

struct HttpRequest {
    std::string url;                  // http, https or file
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                 // sent with POST/PUT
    double timeoutSeconds = 0;        // whole transfer; 0 = none
    double stallSeconds = 0;          // abort when no byte arrives for this long; 0 = none
    std::string toFile;               // when set, the body is streamed into this file instead of memory
    // Called on the main thread as bytes arrive (received, expected or -1).
    std::function<void(uint64_t, int64_t)> onProgress;
};

struct HttpResponse {
    long status = 0;                  // HTTP status; 0 when no response came
    std::string body;                 // empty when streamed to a file
    uint64_t received = 0;            // bytes of body received
    bool timedOut = false;
    // Empty on success; otherwise a readable text: the network error, "timed out", or
    // "HTTP <status>" for statuses of 400 and above.
    std::string error;
    bool ok() const { return error.empty(); }
};

class HttpOperation : public AsyncOperation {
public:
    const HttpRequest& request() const { return request_; }
    const HttpResponse& response() const { return response_; }
    // Stops the transfer; the operation then completes with the error "aborted".
    void Abort();

private:
    friend class HttpClient;
    HttpRequest request_;
    HttpResponse response_;
    uint64_t id_ = 0;
};

class HttpClient {
public:
    static HttpClient& I();

    // Starts a transfer at once. The operation completes on the main thread.
    std::shared_ptr<HttpOperation> Send(HttpRequest request);
    std::shared_ptr<HttpOperation> Get(std::string url, double timeoutSeconds = 0);

    // Delivers progress and completions that have arrived; the runtime calls it every frame.
    void Pump();
    // Pumps until the operation is done or the time runs out (tools and tests without frames).
    bool Wait(const HttpOperation& op, double seconds);
    size_t inFlight() const;

    // Percent-encodes every byte that may not stand in a URL as it is (RFC 3986 unreserved
    // and reserved characters are kept; a blank becomes %20).
    static std::string EscapeURL(std::string_view url);

    ~HttpClient();

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine::Net
