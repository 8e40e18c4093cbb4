#include "Engine/Net/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>

#include "Engine/Scene/Runtime.h"
#include "Engine/Text/Hex.h"

namespace Engine::Net {
namespace {

using Clock = std::chrono::steady_clock;

// Ids stay unique across resets, so an old operation's Abort can never reach a new transfer.
std::atomic<uint64_t> g_nextId{1};

// How long the worker sleeps at most when nothing happens; bounds how late a stall is noticed.
constexpr long kIdlePollMs = 50;

std::string SecondsText(double seconds)
{
    return fmt::format("{:g}", seconds);
}

// The file a transfer streams into. The worker writes; the main thread may close it at any
// moment (abort), after which no byte reaches the disk.
struct FileSink {
    std::mutex mutex;
    std::string path;
    FILE* file = nullptr;
    int error = 0;            // errno of the first failed write or close
    bool closed = false;

    explicit FileSink(std::string p) : path(std::move(p)) {}

    bool Open()
    {
        file = std::fopen(path.c_str(), "wb");
        if (!file)
            error = errno;
        return file != nullptr;
    }

    size_t Write(const char* data, size_t size)
    {
        std::lock_guard lock(mutex);
        if (closed || !file)
            return 0;
        size_t n = std::fwrite(data, 1, size, file);
        if (n < size && error == 0)
            error = errno ? errno : EIO;
        return n;
    }

    // Closes the file and keeps it only when asked and when everything reached the disk.
    // Returns whether the file was kept.
    bool Close(bool keep)
    {
        std::lock_guard lock(mutex);
        if (closed)
            return false;
        closed = true;
        bool kept = keep && error == 0;
        if (file) {
            if (std::fclose(file) != 0) {
                if (error == 0)
                    error = errno ? errno : EIO;
                kept = false;
            }
            file = nullptr;
        }
        if (!kept)
            std::remove(path.c_str());
        return kept;
    }

    std::string ErrorText() const
    {
        return fmt::format("cannot write {}: {}", path, std::strerror(error ? error : EIO));
    }
};

struct Progress {
    uint64_t received = 0;
    int64_t expected = -1;
};

struct Done {
    uint64_t id = 0;
    HttpResponse response;
};

} // namespace

struct HttpClient::Impl {
    // One transfer as the worker sees it.
    struct Transfer {
        Impl* impl = nullptr;
        uint64_t id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string url;
        std::string method;
        std::string requestBody;
        std::vector<std::pair<std::string, std::string>> requestHeaders;
        double timeoutSeconds = 0;
        double stallSeconds = 0;
        std::shared_ptr<FileSink> sink;
        std::string body;
        std::string reason;
        uint64_t received = 0;
        Clock::time_point lastActivity;
        char errbuf[CURL_ERROR_SIZE] = {};

        ~Transfer()
        {
            if (easy)
                curl_easy_cleanup(easy);
            if (headers)
                curl_slist_free_all(headers);
        }
    };

    struct Entry {
        std::shared_ptr<HttpOperation> op;
        std::shared_ptr<FileSink> sink;
        bool aborted = false;
    };

    // Main thread only.
    std::unordered_map<uint64_t, Entry> entries;
    std::vector<uint64_t> aborted;

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::unique_ptr<Transfer>> adds;
    std::vector<uint64_t> aborts;
    std::unordered_map<uint64_t, Progress> progress;
    std::vector<Done> done;
    bool stop = false;

    // Worker only (the multi handle's wake-up may be called from any thread).
    CURLM* multi = nullptr;
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running;
    std::thread worker;

    Impl()
    {
        multi = curl_multi_init();
        worker = std::thread([this] { Run(); });
    }

    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        worker.join();
        curl_multi_cleanup(multi);
        // Files of transfers that never reached the worker.
        for (auto& t : adds)
            if (t->sink)
                t->sink->Close(false);
    }

    void Queue(std::unique_ptr<Transfer> t)
    {
        {
            std::lock_guard lock(mutex);
            adds.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    void QueueAbort(uint64_t id)
    {
        {
            std::lock_guard lock(mutex);
            aborts.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void Post(Done d)
    {
        {
            std::lock_guard lock(mutex);
            done.push_back(std::move(d));
        }
        arrived.notify_all();
    }

    // --- worker ---

    void Run()
    {
        while (TakeCommands()) {
            int still = 0;
            curl_multi_perform(multi, &still);
            Harvest();
            CheckStalls();
            int ignored = 0;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(PollTimeoutMs()), &ignored);
        }
        for (auto& [id, t] : running) {
            curl_multi_remove_handle(multi, t->easy);
            if (t->sink)
                t->sink->Close(false);
        }
        running.clear();
    }

    // Starts queued transfers and drops aborted ones. Returns false when the worker must stop.
    bool TakeCommands()
    {
        std::vector<std::unique_ptr<Transfer>> newOnes;
        std::vector<uint64_t> gone;
        {
            std::lock_guard lock(mutex);
            if (stop)
                return false;
            newOnes.swap(adds);
            gone.swap(aborts);
        }
        for (auto& t : newOnes)
            Start(std::move(t));
        for (uint64_t id : gone)
            Drop(id);
        return true;
    }

    void Start(std::unique_ptr<Transfer> t)
    {
        if (!Configure(*t)) {
            Finish(*t, CURLE_FAILED_INIT, false);
            return;
        }
        t->lastActivity = Clock::now();
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            Finish(*t, CURLE_FAILED_INIT, false);
            return;
        }
        uint64_t id = t->id;
        running.emplace(id, std::move(t));
    }

    void Drop(uint64_t id)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        curl_multi_remove_handle(multi, it->second->easy);
        if (it->second->sink)
            it->second->sink->Close(false);
        running.erase(it);
    }

    bool Configure(Transfer& t)
    {
        t.easy = curl_easy_init();
        if (!t.easy)
            return false;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // A server may redirect to another server, never to a file on this device.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 128L * 1024);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        if (t.timeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(t.timeoutSeconds * 1000)));
        for (const auto& [name, value] : t.requestHeaders)
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        if (t.headers)
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        ConfigureMethod(t);
        return true;
    }

    static void ConfigureMethod(Transfer& t)
    {
        CURL* e = t.easy;
        if (t.method == "GET")
            return;
        if (t.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            return;
        }
        if (t.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
        if (t.method == "POST" || !t.requestBody.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.requestBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.requestBody.data());
        }
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*>(user);
        size_t n = size * count;
        t.lastActivity = Clock::now();
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found": the reason phrase follows the second blank.
            t.reason.clear();
            size_t first = line.find(' ');
            size_t second = first == line.npos ? line.npos : line.find(' ', first + 1);
            if (second != line.npos) {
                auto reason = line.substr(second + 1);
                while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                    reason.remove_suffix(1);
                t.reason = std::string(reason);
            }
        }
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*>(user);
        size_t n = size * count;
        t.lastActivity = Clock::now();
        if (t.sink) {
            if (t.sink->Write(data, n) != n)
                return 0;
        } else {
            t.body.append(data, n);
        }
        t.received += n;
        curl_off_t expected = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        std::lock_guard lock(t.impl->mutex);
        t.impl->progress[t.id] = Progress{t.received, static_cast<int64_t>(expected)};
        return n;
    }

    void Harvest()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            CURLcode code = msg->data.result;
            Complete(t->id, code, false);
        }
    }

    void CheckStalls()
    {
        auto now = Clock::now();
        std::vector<uint64_t> stalled;
        for (auto& [id, t] : running)
            if (t->stallSeconds > 0 && now - t->lastActivity > std::chrono::duration<double>(t->stallSeconds))
                stalled.push_back(id);
        for (uint64_t id : stalled)
            Complete(id, CURLE_OK, true);
    }

    long PollTimeoutMs() const
    {
        auto now = Clock::now();
        long wait = kIdlePollMs;
        for (const auto& [id, t] : running) {
            if (t->stallSeconds <= 0)
                continue;
            auto due = t->lastActivity + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t->stallSeconds));
            long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
            wait = std::clamp(ms, 1L, wait);
        }
        return wait;
    }

    void Complete(uint64_t id, CURLcode code, bool stalled)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        Finish(*t, code, stalled);
    }

    void Finish(Transfer& t, CURLcode code, bool stalled)
    {
        HttpResponse r;
        r.received = t.received;
        if (t.easy)
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        std::string error = ErrorText(t, code, stalled, r);
        if (t.sink && !t.sink->Close(error.empty()) && error.empty())
            error = t.sink->ErrorText();
        if (!error.empty())
            r.outcome = Fail(std::move(error));
        if (!t.sink)
            r.body = std::move(t.body);
        Post(Done{t.id, std::move(r)});
    }

    static std::string ErrorText(const Transfer& t, CURLcode code, bool stalled, HttpResponse& r)
    {
        if (stalled) {
            r.timedOut = true;
            return fmt::format("timed out: no data for {} s", SecondsText(t.stallSeconds));
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            r.timedOut = true;
            if (t.timeoutSeconds > 0)
                return fmt::format("timed out after {} s", SecondsText(t.timeoutSeconds));
            return fmt::format("timed out: {}", t.errbuf[0] ? t.errbuf : curl_easy_strerror(code));
        }
        if (code == CURLE_WRITE_ERROR && t.sink)
            return t.sink->ErrorText();
        if (code != CURLE_OK)
            return t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
        if (r.status >= 400)
            return t.reason.empty() ? fmt::format("HTTP {}", r.status) : fmt::format("HTTP {} {}", r.status, t.reason);
        return {};
    }
};

// --- main thread ---

HttpClient& HttpClient::I()
{
    static HttpClient client;
    return client;
}

HttpClient::HttpClient()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    pumpToken_ = Runtime::I().AddServicePump(FramePhase::Async, [this] { Pump(); });
    pthread_atfork(nullptr, nullptr, &HttpClient::ForgetAfterFork);
}

void HttpClient::ForgetAfterFork()
{
    // Joining or cleaning up would wait for a thread that does not exist in this process, and
    // the parent's locks may be held; the parent's state is left behind untouched.
    (void)I().impl_.release();
}

HttpClient::~HttpClient()
{
    Runtime::I().RemovePump(pumpToken_);
    Shutdown();
}

void HttpClient::Shutdown()
{
    impl_.reset();
}

void HttpClient::ResetForTests()
{
    HttpClient& client = I();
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
    if (!impl_)
        impl_ = std::make_unique<Impl>();
    auto op = std::make_shared<HttpOperation>();
    op->request_ = std::move(request);
    op->id_ = g_nextId++;
    const HttpRequest& r = op->request_;

    auto t = std::make_unique<Impl::Transfer>();
    t->impl = impl_.get();
    t->id = op->id_;
    t->url = EscapeURL(r.url);
    t->method = r.method;
    t->requestBody = r.body;
    t->requestHeaders = r.headers;
    t->timeoutSeconds = r.timeoutSeconds;
    t->stallSeconds = r.stallSeconds;

    Impl::Entry entry{op, nullptr, false};
    if (!r.toFile.empty()) {
        auto sink = std::make_shared<FileSink>(r.toFile);
        if (!sink->Open()) {
            HttpResponse failed;
            failed.outcome = Fail(fmt::format("cannot open {}: {}", r.toFile, std::strerror(sink->error)));
            impl_->entries.emplace(op->id_, std::move(entry));
            impl_->Post(Done{op->id_, std::move(failed)});
            return op;
        }
        t->sink = sink;
        entry.sink = std::move(sink);
    }
    impl_->entries.emplace(op->id_, std::move(entry));
    impl_->Queue(std::move(t));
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
    if (!impl_)
        return;
    auto it = impl_->entries.find(id);
    if (it == impl_->entries.end() || it->second.aborted)
        return;
    it->second.aborted = true;
    if (it->second.sink)
        it->second.sink->Close(false);
    impl_->aborted.push_back(id);
    impl_->QueueAbort(id);
}

void HttpClient::Pump()
{
    if (!impl_)
        return;
    Impl& m = *impl_;
    std::unordered_map<uint64_t, Progress> progress;
    std::vector<Done> done;
    {
        std::lock_guard lock(m.mutex);
        progress.swap(m.progress);
        done.swap(m.done);
    }
    auto aborted = std::move(m.aborted);
    m.aborted.clear();

    // Settle the bookkeeping first: a callback may send, abort, pump or even reset the client.
    struct Delivery {
        std::shared_ptr<HttpOperation> op;
        bool completes = false;
        Progress progress;
        HttpResponse response;
    };
    std::vector<Delivery> deliveries;
    for (const auto& [id, p] : progress) {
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
    for (auto& d : done) {
        auto it = m.entries.find(d.id);
        if (it == m.entries.end() || it->second.aborted)
            continue;
        deliveries.push_back({it->second.op, true, {}, std::move(d.response)});
        m.entries.erase(it);
    }

    for (auto& d : deliveries) {
        HttpOperation& op = *d.op;
        if (d.completes) {
            op.response_ = std::move(d.response);
            Runtime::Guard([&op] { op.Complete(); });
            continue;
        }
        op.response_.received = d.progress.received;
        if (d.progress.expected > 0)
            op.SetProgress(std::min(1.0f, static_cast<float>(static_cast<double>(d.progress.received) / static_cast<double>(d.progress.expected))));
        if (auto onProgress = op.request_.onProgress) {
            auto p = d.progress;
            Runtime::Guard([&] { onProgress(p.received, p.expected); });
        }
    }
}

bool HttpClient::Wait(const HttpOperation& op, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (true) {
        Pump();
        if (op.isDone())
            return true;
        auto now = Clock::now();
        if (now >= deadline || !impl_)
            return false;
        Impl& m = *impl_;
        std::unique_lock lock(m.mutex);
        m.arrived.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(kIdlePollMs)),
            [&m] { return !m.done.empty(); });
    }
}

size_t HttpClient::inFlight() const
{
    return impl_ ? impl_->entries.size() : 0;
}

std::string HttpClient::EscapeURL(std::string_view url)
{
    static constexpr std::string_view kKept =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
        "-._~"             // unreserved
        ":/?#[]@"          // general delimiters
        "!$&'()*+,;=";     // sub-delimiters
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
        auto b = static_cast<uint8_t>(c);
        out += '%';
        Text::AppendHex(out, std::span(&b, 1), Text::HexCase::Upper);
    }
    return out;
}

} // namespace Engine::Net
