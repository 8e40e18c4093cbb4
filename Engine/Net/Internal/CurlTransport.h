#pragma once
// The HTTP client's network: one curl multi handle that runs the attempts the scheduler
// starts, all at once, on the worker thread.
#include <curl/curl.h>

#include "Engine/Net/Internal/Transport.h"

namespace Engine::Net {

class CurlTransport final : public Transport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    // A failure leaves nothing on the network and no handle behind.
    Status Start(Transfer& t, TransferEvents& events) override;
    void Stop(Transfer& t) override;
    void Wake() override;

    // Moves the bytes that are ready and tells the attempts that have ended.
    void Perform(TransferEvents& events);
    // Waits for the network, a wake-up, or `ms` milliseconds.
    void Wait(long ms);

private:
    CURLM* multi_ = nullptr;
};

} // namespace Engine::Net
