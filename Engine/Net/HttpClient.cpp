#include "Engine/Net/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Net/Internal/CurlTransport.h"
#include "Engine/Net/Internal/FileSink.h"
#include "Engine/Net/Internal/Mailbox.h"
#include "Engine/Net/Internal/Scheduler.h"
#include "Engine/Net/Internal/Transfer.h"

namespace Engine::Net {
namespace {

using Clock = std::chrono::steady_clock;

// Ids stay unique across resets, so an old operation's Abort can never reach a new transfer.
std::atomic<uint64_t> g_nextId{1};

} // namespace

// The main thread's entries of the transfers in flight, and the worker that runs them. The
// two threads share nothing but the mailbox.
struct HttpClient::Impl {
    // Main thread only.
    struct Entry {
        std::shared_ptr<HttpOperation> op;
        std::shared_ptr<FileSink> sink;
        bool aborted = false;
    };
    std::unordered_map<uint64_t, Entry> entries;
    std::vector<uint64_t> aborted;

    // Its wake-up may be called from any thread; the rest is the worker's.
    CurlTransport transport;
    Mailbox mailbox{[this] { transport.Wake(); }};
    std::thread worker{[this] { Run(); }};

    ~Impl()
    {
        mailbox.Close();
        worker.join();
    }

    // Something waits to be delivered; takes no lock.
    bool HasDeliveries() const { return !aborted.empty() || mailbox.HasMail(); }

    // The worker: the scheduler's turn, then the network's, until the mailbox closes.
    void Run()
    {
        Scheduler scheduler(transport, mailbox);
        while (scheduler.Step()) {
            transport.Perform(scheduler);
            // A slot that an ending attempt freed goes to the next transfer before the wait.
            scheduler.StartDue();
            transport.Wait(scheduler.WaitMs());
        }
    }
};

// --- main thread ---

HttpClient::HttpClient(FrameHooks& frame) : pump_(frame.Add(FramePhase::Async, [this] { Pump(); }))
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        pthread_atfork(nullptr, nullptr, &HttpClient::ForgetAfterFork);
    });
}

void HttpClient::ForgetAfterFork()
{
    // Joining or cleaning up would wait for a thread that does not exist in this process, and
    // the parent's locks may be held; the parent's state is left behind untouched.
    if (HttpClient* client = Live())
        (void)client->impl_.release();
}

HttpClient::~HttpClient()
{
    owner_.AssertOwned("HttpClient::~HttpClient");
    pump_.Disconnect();
    Shutdown();
}

void HttpClient::Shutdown()
{
    impl_.reset();
}

void HttpClient::ResetForTests()
{
    HttpClient& client = I();
    client.owner_.AssertOwned("HttpClient::ResetForTests");
    client.Shutdown();
}

std::shared_ptr<HttpOperation> HttpClient::Get(std::string url, double timeoutSeconds)
{
    HttpRequest request;
    request.url = std::move(url);
    request.timeoutSeconds = timeoutSeconds;
    return Send(std::move(request));
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request)
{
    owner_.AssertOwned("HttpClient::Send");
    if (!impl_)
        impl_ = std::make_unique<Impl>();
    auto op = std::make_shared<HttpOperation>();
    op->request_ = std::move(request);
    op->id_ = g_nextId++;
    const HttpRequest& r = op->request_;

    auto t = std::make_unique<Transfer>(op->id_, r, EscapeURL(r.url),
        r.fallbackUrl.empty() ? std::string() : EscapeURL(r.fallbackUrl));
    Impl::Entry entry{op, nullptr, false};
    if (!r.toFile.empty()) {
        t->sink = std::make_shared<FileSink>(r.toFile, r.resume);
        entry.sink = t->sink;
    }
    impl_->entries.emplace(op->id_, std::move(entry));
    impl_->mailbox.Send(std::move(t));
    return op;
}

void HttpOperation::Abort()
{
    if (isDone())
        return;
    HttpClient::I().Abort(id_);
}

void HttpClient::Abort(uint64_t id)
{
    owner_.AssertOwned("HttpOperation::Abort");
    if (!impl_)
        return;
    auto it = impl_->entries.find(id);
    if (it == impl_->entries.end() || it->second.aborted)
        return;
    it->second.aborted = true;
    if (it->second.sink)
        it->second.sink->Stop();
    impl_->aborted.push_back(id);
    impl_->mailbox.Cancel(id);
}

// What one transfer is told in a pump: its progress, or its completion.
struct HttpClient::Delivery {
    std::shared_ptr<HttpOperation> op;
    bool completes = false;
    Progress progress;
    HttpResponse response;
};

void HttpClient::Pump()
{
    owner_.AssertOwned("HttpClient::Pump");
    if (!impl_ || !impl_->HasDeliveries())
        return;
    Impl& m = *impl_;
    Mailbox::Mail mail = m.mailbox.Take();
    auto aborted = std::move(m.aborted);
    m.aborted.clear();

    // Settle the bookkeeping first: a callback may send, abort, pump or even reset the client.
    std::vector<Delivery> deliveries;
    for (const auto& [id, p] : mail.progress) {
        auto it = m.entries.find(id);
        if (it != m.entries.end() && !it->second.aborted)
            deliveries.push_back({it->second.op, false, p, {}});
    }
    for (uint64_t id : aborted) {
        auto it = m.entries.find(id);
        if (it == m.entries.end())
            continue;
        HttpResponse r;
        r.received = it->second.op->response_.received;
        r.outcome = Fail("aborted");
        deliveries.push_back({it->second.op, true, {}, std::move(r)});
        m.entries.erase(it);
    }
    for (auto& d : mail.done) {
        auto it = m.entries.find(d.id);
        if (it == m.entries.end() || it->second.aborted)
            continue;
        deliveries.push_back({it->second.op, true, {}, std::move(d.response)});
        m.entries.erase(it);
    }

    for (auto& d : deliveries)
        Deliver(d);
}

// Tells the operation what has come: a completion, or progress and the request's callback.
void HttpClient::Deliver(Delivery& d)
{
    HttpOperation& op = *d.op;
    if (d.completes) {
        op.response_ = std::move(d.response);
        Log::Guard([&op] { op.Complete(); });
        return;
    }
    op.response_.received = d.progress.received;
    if (d.progress.expected > 0)
        op.SetProgress(std::min(1.0f, static_cast<float>(static_cast<double>(d.progress.received) / static_cast<double>(d.progress.expected))));
    if (auto onProgress = op.request_.onProgress) {
        auto p = d.progress;
        Log::Guard([&] { onProgress(p.received, p.expected); });
    }
}

bool HttpClient::Wait(const HttpOperation& op, double seconds)
{
    owner_.AssertOwned("HttpClient::Wait");
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (true) {
        Pump();
        if (op.isDone())
            return true;
        auto now = Clock::now();
        if (now >= deadline || !impl_)
            return false;
        impl_->mailbox.WaitForDone(std::min(deadline, now + std::chrono::milliseconds(Scheduler::kIdleWaitMs)));
    }
}

size_t HttpClient::inFlight() const
{
    owner_.AssertOwned("HttpClient::inFlight");
    return impl_ ? impl_->entries.size() : 0;
}

std::string HttpClient::EscapeURL(std::string_view url)
{
    static constexpr std::string_view kKept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        "-._~"             // unreserved
        ":/?#[]@"          // general delimiters
        "!$&'()*+,;=";     // sub-delimiters
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        bool escapeStart = c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
        if (kKept.find(c) != std::string_view::npos || escapeStart) {
            out += c;
            continue;
        }
        auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

} // namespace Engine::Net
