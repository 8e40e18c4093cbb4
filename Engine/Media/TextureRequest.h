#pragma once
// A web request whose body is an image: an HTTP GET (or a file URL) through the engine's HTTP
// client, the body decoded into a texture that keeps its pixels (so it can be encoded again).
// It completes on the main thread like every engine operation. It succeeds only when the
// transfer succeeded and the body is a PNG or JPEG image: a page of text served with status
// 200 is a failure, with a text that says so.
#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Core/AsyncOperation.h"
#include "Engine/Media/Texture.h"
#include "Engine/Net/HttpClient.h"

namespace Engine {

class TextureRequest : public AsyncOperation {
public:
    // Starts the transfer at once; no time-out. A body longer than maxBodyBytes (0: no limit)
    // is stopped as it arrives and fails the request.
    static std::shared_ptr<TextureRequest> Get(std::string url, uint64_t maxBodyBytes = 0);

    const std::string& url() const { return url_; }
    // Empty once the request succeeded; the reason otherwise (also while it runs).
    const std::string& error() const { return error_; }
    // The decoded image once the request succeeded; none otherwise.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    long status() const { return status_; }

    // Stops the transfer; the request then completes with the error "aborted".
    void Abort();

private:
    void Finish(const Net::HttpResponse& response);

    std::string url_;
    std::string error_ = "not done";
    std::shared_ptr<Texture> texture_;
    long status_ = 0;
    std::shared_ptr<Net::HttpOperation> transfer_;
};

} // namespace Engine
