/*
 * Runs attempts on one curl multi handle: Start adds a transfer's easy handle to it, Perform moves
 * bytes and reports each finished attempt to TransferEvents, and Stop takes the handle out again.
 */
#include "Engine/Net/Internal/CurlTransport.h"

#include "Engine/Net/Internal/Transfer.h"

namespace Engine::Net {

CurlTransport::CurlTransport() : multi_(curl_multi_init()) {}

CurlTransport::~CurlTransport()
{
    curl_multi_cleanup(multi_);
}

Status CurlTransport::Start(Transfer& t, TransferEvents& events)
{
    Status begun = t.Begin(events);
    if (begun && curl_multi_add_handle(multi_, t.easy) != CURLM_OK)
        begun = Fail("cannot start a transfer");
    if (!begun)
        t.EndAttempt();
    return begun;
}

void CurlTransport::Stop(Transfer& t)
{
    if (t.easy)
        curl_multi_remove_handle(multi_, t.easy);
    t.EndAttempt();
}

void CurlTransport::Wake()
{
    // This multi call may come from another thread while the worker is inside curl_multi_poll.
    curl_multi_wakeup(multi_);
}

void CurlTransport::Perform(TransferEvents& events)
{
    int still = 0;
    curl_multi_perform(multi_, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The receiver may Stop this transfer from here, and removing the handle makes msg
        // invalid, so nothing reads msg after this call.
        events.Ended(*t, t->Outcome(msg->data.result, false));
    }
}

void CurlTransport::Wait(long ms)
{
    int ignored = 0;
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(ms), &ignored);
}

} // namespace Engine::Net
