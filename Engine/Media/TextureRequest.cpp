#include "Engine/Media/TextureRequest.h"

#include "Engine/Media/ImageCodec.h"

namespace Engine {

std::shared_ptr<TextureRequest> TextureRequest::Get(std::string url, uint64_t maxBodyBytes)
{
    auto request = std::make_shared<TextureRequest>();
    request->url_ = url;
    Net::HttpRequest transfer;
    transfer.url = std::move(url);
    transfer.maxBodyBytes = maxBodyBytes;
    request->transfer_ = Net::HttpClient::I().Send(std::move(transfer));
    // The client keeps the transfer alive until it completes; the request itself belongs to
    // whoever asked for it, and one dropped before the end is not decoded.
    std::weak_ptr<TextureRequest> weak = request;
    request->transfer_->AddCompleted([weak](AsyncOperation& op) {
        if (auto self = weak.lock())
            self->Finish(static_cast<Net::HttpOperation&>(op).response());
    });
    return request;
}

void TextureRequest::Finish(const Net::HttpResponse& response)
{
    status_ = response.status;
    if (!response.ok()) {
        error_ = response.error();
    } else if (auto decoded = ImageCodec::Decode(response.body); !decoded) {
        error_ = "the response from " + url_ + " is not an image (" + decoded.error() + ")";
    } else {
        texture_ = std::move(decoded.value());
        error_.clear();
    }
    Complete();
}

void TextureRequest::Abort()
{
    if (transfer_)
        transfer_->Abort();
}

} // namespace Engine
