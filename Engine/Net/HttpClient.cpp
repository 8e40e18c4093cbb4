/*
 * Runs HTTP transfers on one worker thread around a curl multi handle and brings their progress
 * and results back to the main thread. Send records an entry for the main thread and queues a
 * Transfer; the worker moves it through waiting, running and, for files with a check, checking,
 * then posts a Done. Pump, registered with the runtime and also called by Wait, collects that news
 * and runs the callbacks on the thread that calls it. Commands and news cross under the Impl
 * mutex, while outcomes of file checks come from the work queue through a separate box. The first
 * Send builds Impl, and a Send after Shutdown builds it anew.
 */
#include "Engine/Net/HttpClient.h"

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>

#include "Engine/Core/WorkQueue.h"
#include "Engine/Net/Internal/FileSink.h"
#include "Engine/Net/Internal/Transfer.h"
#include "Engine/Scene/Runtime.h"

namespace Engine::Net {
namespace {

using Clock = std::chrono::steady_clock;

// Ids stay unique across resets, so an old operation's Abort can never reach a new transfer.
std::atomic<uint64_t> g_nextId{1};

// How long the worker sleeps at most when nothing happens; bounds how late a stall is noticed.
constexpr long kIdlePollMs = 50;

struct Progress {
    uint64_t received = 0;
    // Pump works out a fraction only when this is above zero; at -1 or 0 the operation keeps the
    // fraction it had.
    int64_t expected = -1;
};

struct Done {
    uint64_t id = 0;
    HttpResponse response;
};

// The checks of downloaded files run on the work queue and hand their outcome back to the
// worker here. It outlives the worker, so a check that ends after a reset finds it closed.
struct CheckBox {
    std::mutex mutex;
    bool closed = false;
    CURLM* multi = nullptr;
    std::vector<std::pair<uint64_t, Status>> results;

    // False when the worker has gone.
    bool Push(uint64_t id, Status outcome)
    {
        std::lock_guard lock(mutex);
        if (closed)
            return false;
        results.emplace_back(id, std::move(outcome));
        // Called under the mutex because the destructor sets `closed` under it before freeing the
        // handle, so a handle seen while the box is open is still alive.
        curl_multi_wakeup(multi);
        return true;
    }
};

// What the worker counts of a group of transfers.
struct GroupState {
    // Attempts now on the multi handle; StartDue compares this with the group's slots.
    int running = 0;
    // Members waiting for a further attempt. While this is above zero, first attempts of the group
    // are held back.
    int retrying = 0;
    // Transfers of the group that the worker still owns, in whatever state; at zero the entry is
    // erased.
    int members = 0;
};

} // namespace

struct HttpClient::Impl {
    // Main thread only.
    struct Entry {
        std::shared_ptr<HttpOperation> op;
        // Shared with the transfer, so that Abort can stop the sink from the main thread without
        // waiting for the worker's next turn.
        std::shared_ptr<FileSink> sink;
        bool aborted = false;
    };
    std::unordered_map<uint64_t, Entry> entries;
    // Ids whose abort is not yet reported. Pump completes these by itself and needs no answer from
    // the worker.
    std::vector<uint64_t> aborted;

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::unique_ptr<Transfer>> adds;
    std::vector<uint64_t> aborts;
    // Holds the newest figures per id: a later report overwrites one that Pump has not taken yet.
    std::unordered_map<uint64_t, Progress> progress;
    std::vector<Done> done;
    bool stop = false;
    // Whether progress or done may hold news: a frame with none takes no lock.
    std::atomic<bool> news{false};

    // Worker only (the multi handle's wake-up may be called from any thread).
    CURLM* multi = nullptr;
    std::shared_ptr<CheckBox> checks = std::make_shared<CheckBox>();
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running;
    std::list<std::unique_ptr<Transfer>> waiting;   // in the order sent; retries at the back
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> checking;
    std::unordered_map<const TransferGroup*, GroupState> groups;
    // Set when a slot, a hold or the waiting list changes, so that StartDue scans again even
    // before `nextDue`.
    bool startAgain = false;
    // Earliest `notBefore` among the transfers that the last scan found not yet due; max when
    // there were none.
    Clock::time_point nextDue = Clock::time_point::max();
    std::minstd_rand random{std::random_device{}()};
    std::thread worker;

    Impl()
    {
        // The handle must exist before the thread starts, as Run uses it from its first turn.
        multi = curl_multi_init();
        checks->multi = multi;
        worker = std::thread([this] { Run(); });
    }

    ~Impl()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        {
            std::lock_guard lock(checks->mutex);
            checks->closed = true;
        }
        // Cuts a poll short, so the join need not sit out its timeout.
        curl_multi_wakeup(multi);
        worker.join();
        // Must follow the join: on its way out Run still removes its easy handles from this one.
        curl_multi_cleanup(multi);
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
            // Set under the lock, as Pump also clears it under the lock; otherwise news posted
            // just after a swap could lose its flag and stay unseen.
            news.store(true, std::memory_order_release);
        }
        arrived.notify_all();
    }

    // --- worker ---

    void Run()
    {
        while (TakeCommands()) {
            StartDue();
            int still = 0;
            curl_multi_perform(multi, &still);
            Harvest();
            CheckStalls();
            TakeChecks();
            // Ended attempts and finished checks may have freed slots, so what can start does so
            // before the loop sleeps in the poll.
            StartDue();
            int ignored = 0;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(PollTimeoutMs()), &ignored);
        }
        // Shutdown: files keep what a resumable transfer has received, the others go.
        for (auto& [id, t] : running) {
            curl_multi_remove_handle(multi, t->easy);
            t->EndAttempt();
            if (t->sink)
                t->sink->Close(FileSink::End::Partial);
        }
        for (auto& t : waiting)
            if (t->sink)
                t->sink->Close(FileSink::End::Partial);
        // A check may still be running for these. Its job then finds the box closed and decides
        // about the file by the rule in Check.
        for (auto& [id, t] : checking)
            if (t->sink && !t->sink->resumes())
                std::remove(t->sink->path().c_str());
        running.clear();
        waiting.clear();
        checking.clear();
    }

    // Queues new transfers and drops aborted ones. Returns false when the worker must stop.
    bool TakeCommands()
    {
        std::vector<std::unique_ptr<Transfer>> newOnes;
        std::vector<uint64_t> gone;
        {
            std::lock_guard lock(mutex);
            if (stop)
                return false;
            // Swapping keeps the lock short; the lists are worked through without it.
            newOnes.swap(adds);
            gone.swap(aborts);
        }
        auto now = Clock::now();
        for (auto& t : newOnes) {
            t->notBefore = now;
            if (t->group)
                ++groups[t->group.get()].members;
            waiting.push_back(std::move(t));
            startAgain = true;
        }
        // Comes after the additions, so that a transfer sent and aborted between two turns is
        // already in `waiting` and can be found.
        for (uint64_t id : gone)
            Drop(id);
        return true;
    }

    // The lookup creates a missing entry, so call this only while the transfer counts as a member;
    // after Leave it would bring back an empty entry that nothing erases.
    GroupState* GroupOf(const Transfer& t)
    {
        return t.group ? &groups[t.group.get()] : nullptr;
    }

    // The transfer leaves the worker: its group forgets it.
    std::unique_ptr<Transfer> Leave(std::unique_ptr<Transfer> t)
    {
        if (auto* g = GroupOf(*t)) {
            if (t->retryPending)
                --g->retrying;
            t->retryPending = false;
            // The key is a bare pointer. Without the erase, a later group at the same address
            // would inherit the old counts.
            if (--g->members == 0)
                groups.erase(t->group.get());
        }
        return t;
    }

    // Looks in the three places a transfer can be and posts no Done, because Pump reports the
    // abort on its own. An id found in none of them, such as one already delivered, is ignored.
    void Drop(uint64_t id)
    {
        if (auto it = running.find(id); it != running.end()) {
            auto t = std::move(it->second);
            running.erase(it);
            curl_multi_remove_handle(multi, t->easy);
            t->EndAttempt();
            if (auto* g = GroupOf(*t))
                --g->running;
            startAgain = true;
            Leave(std::move(t));
            return;
        }
        if (auto it = checking.find(id); it != checking.end()) {
            // The check itself is not interrupted; TakeChecks skips its outcome once the id is no
            // longer here.
            Leave(std::move(it->second));
            checking.erase(it);
            return;
        }
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            if ((*it)->id == id) {
                Leave(std::move(*it));
                waiting.erase(it);
                // The dropped transfer may have been a retry that held back others of its group.
                startAgain = true;
                return;
            }
    }

    // Starts every waiting transfer whose time has come and whose group has a free slot.
    void StartDue()
    {
        auto now = Clock::now();
        // Without a change or a passed due time, a scan would find nothing new to start.
        if (!startAgain && now < nextDue)
            return;
        startAgain = false;
        nextDue = Clock::time_point::max();
        for (auto it = waiting.begin(); it != waiting.end();) {
            Transfer& t = **it;
            if (t.notBefore > now) {
                nextDue = std::min(nextDue, t.notBefore);
                ++it;
                continue;
            }
            if (auto* g = GroupOf(t)) {
                bool full = g->running >= t.group->slots();
                // Only transfers never tried are held. With 3 slots, 1 running and 1 retry
                // pending, a new transfer waits although 2 slots are free, while the retry may go
                // as soon as it is due.
                bool held = t.attempts == 0 && g->retrying > 0;
                if (full || held) {
                    // No due time is noted here: the events that can free this transfer, such as
                    // an ended attempt or a launched retry, set `startAgain` themselves.
                    ++it;
                    continue;
                }
            }
            auto owned = std::move(*it);
            // Erased before Launch, which does not touch `waiting`, so the iterator stays good for
            // the rest of the scan.
            it = waiting.erase(it);
            Launch(std::move(owned));
        }
    }

    void Launch(std::unique_ptr<Transfer> t)
    {
        auto* g = GroupOf(*t);
        if (t->retryPending) {
            t->retryPending = false;
            --g->retrying;
            // Transfers held back behind the retry may go now.
            startAgain = true;
        }
        uint64_t id = t->id;
        // The callback captures the id and not the transfer; Pump later matches the id to an entry
        // and ignores it if that is gone.
        auto begun = t->Begin([this, id](uint64_t received, int64_t expected) {
            std::lock_guard lock(mutex);
            progress[id] = Progress{received, expected};
            news.store(true, std::memory_order_release);
        });
        if (begun && curl_multi_add_handle(multi, t->easy) != CURLM_OK)
            begun = Fail("cannot start a transfer");
        if (!begun) {
            // A file that cannot be opened here will not open on a retry either.
            t->EndAttempt();
            Deliver(std::move(t), std::move(begun));
            return;
        }
        // Counted only once the attempt is on the multi handle, to pair with the decrements in
        // Ended and Drop.
        if (g)
            ++g->running;
        running.emplace(id, std::move(t));
    }

    void Harvest()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            // The easy handle carries a plain pointer to its Transfer. It stays valid while the
            // owning unique_ptr moves between containers, as the object itself does not move.
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // The result is passed by value because Ended removes the easy handle, after which
            // curl no longer keeps the message.
            Ended(t->id, msg->data.result, false);
        }
    }

    void CheckStalls()
    {
        auto now = Clock::now();
        // Ids are gathered first, since Ended erases from `running` and would invalidate the loop
        // over it.
        std::vector<uint64_t> stalled;
        for (auto& [id, t] : running)
            if (t->stallSeconds > 0 && now - t->lastActivity > std::chrono::duration<double>(t->stallSeconds))
                stalled.push_back(id);
        // Curl has given no result for these, so the flag is what tells Outcome about the stall.
        for (uint64_t id : stalled)
            Ended(id, CURLE_OK, true);
    }

    // Sleeps until the nearest stall limit or due time, within 1 to 50 ms. The cast drops
    // fractions, so 1 is added to avoid waking early: due in 10.4 ms gives 11, an overdue time
    // gives 1, and one 300 ms away leaves the cap of 50.
    long PollTimeoutMs() const
    {
        auto now = Clock::now();
        long wait = kIdlePollMs;
        auto until = [&](Clock::time_point due) {
            long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
            wait = std::clamp(ms, 1L, wait);
        };
        for (const auto& [id, t] : running)
            if (t->stallSeconds > 0)
                until(t->lastActivity + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(t->stallSeconds)));
        if (nextDue != Clock::time_point::max())
            until(nextDue);
        return wait;
    }

    // An attempt has ended: its slot is free for the next transfer at once.
    void Ended(uint64_t id, CURLcode code, bool stalled)
    {
        auto it = running.find(id);
        if (it == running.end())
            return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, t->easy);
        startAgain = true;
        auto* g = GroupOf(*t);
        if (g)
            --g->running;
        Status outcome = t->Outcome(code, stalled);
        t->EndAttempt();
        // Closing can fail after a good transfer. That turns the outcome into a failure, which
        // then takes the same retry path as a network error.
        if (outcome && t->sink && !t->sink->Close(FileSink::End::Whole))
            outcome = Fail(t->sink->ErrorText());
        if (!outcome) {
            // This attempt is already taken off the count: with 4 in flight and one of them busy,
            // Lower receives 3.
            if (g && t->Busy())
                t->group->Lower(g->running);
            if (t->sink)
                t->sink->Close(t->RefusedRange() ? FileSink::End::Remove : FileSink::End::Partial);
            RetryOrDeliver(std::move(t), std::move(outcome));
            return;
        }
        if (t->sink && t->verify) {
            Check(std::move(t));
            return;
        }
        Deliver(std::move(t), std::move(outcome));
    }

    // Checks the file on the work queue; the transfer waits in `checking` meanwhile.
    void Check(std::unique_ptr<Transfer> t)
    {
        // The job gets its own copies, since the transfer may be dropped or the whole client reset
        // before the job runs. They are taken before `t` is moved into `checking`.
        auto box = checks;
        auto sink = t->sink;
        auto verify = t->verify;
        uint64_t id = t->id;
        checking.emplace(id, std::move(t));
        WorkQueue::I().Post([box, sink, verify, id] {
            Status outcome = Ok();
            // A standard exception from the caller's check counts as a failed check and goes no
            // further into the work queue.
            try {
                outcome = verify(sink->path());
            } catch (const std::exception& e) {
                outcome = Fail(e.what());
            }
            // Noted now because `outcome` is moved into Push before the file's fate is decided.
            bool failed = !outcome;
            // With the worker gone, the job settles the file itself: a failed one is removed, and
            // so is a good one whose sink does not resume.
            if (!box->Push(id, std::move(outcome)) && (failed || !sink->resumes()))
                std::remove(sink->path().c_str());
        });
    }

    void TakeChecks()
    {
        std::vector<std::pair<uint64_t, Status>> results;
        {
            std::lock_guard lock(checks->mutex);
            results.swap(checks->results);
        }
        for (auto& [id, outcome] : results) {
            auto it = checking.find(id);
            if (it == checking.end()) {
                continue;   // aborted meanwhile
            }
            auto t = std::move(it->second);
            checking.erase(it);
            if (outcome) {
                Deliver(std::move(t), std::move(outcome));
                continue;
            }
            // A body that fails its check is of no use, not even to resume from.
            std::remove(t->sink->path().c_str());
            RetryOrDeliver(std::move(t), std::move(outcome));
        }
    }

    // With `retries` at 2, an `attempts` of 1 or 2 sends the transfer back to wait, and 3 delivers
    // the failure.
    void RetryOrDeliver(std::unique_ptr<Transfer> t, Status outcome)
    {
        if (t->attempts > t->retry.retries) {
            Deliver(std::move(t), std::move(outcome));
            return;
        }
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        double delay = t->retry.DelayBefore(t->attempts, t->retryAfterSeconds, unit(random));
        t->notBefore = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delay));
        if (auto* g = GroupOf(*t)) {
            // Set only for a transfer with a group, which is why Launch may use its group pointer
            // unchecked when it sees this mark.
            t->retryPending = true;
            ++g->retrying;
        }
        waiting.push_back(std::move(t));
        startAgain = true;
    }

    // The way out for a transfer that was not dropped: its group counts are settled first, then
    // the result is posted for Pump.
    void Deliver(std::unique_ptr<Transfer> t, Status outcome)
    {
        t = Leave(std::move(t));
        HttpResponse r;
        r.status = t->status;
        r.received = t->received;
        r.resumedFrom = t->resumedFrom;
        r.attempts = t->attempts;
        r.timedOut = !outcome && t->timedOut;
        r.outcome = std::move(outcome);
        // When a file is the target, the response body stays empty.
        if (!t->sink)
            r.body = std::move(t->body);
        Post(Done{t->id, std::move(r)});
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
    // The checks of downloaded files run there: it must outlive this client.
    (void)WorkQueue::I();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    pumpToken_ = Runtime::I().AddServicePump(FramePhase::Async, [this] { Pump(); });
    // The third argument is the handler that runs in the child process.
    pthread_atfork(nullptr, nullptr, &HttpClient::ForgetAfterFork);
}

// Releasing leaves `impl_` null in the child, so its next Send builds a new Impl with a worker of
// its own.
void HttpClient::ForgetAfterFork()
{
    // Joining or cleaning up would wait for a thread that does not exist in this process, and
    // the parent's locks may be held; the parent's state is left behind untouched.
    (void)I().impl_.release();
}

HttpClient::~HttpClient()
{
    // The pump captures `this`, so it is taken out before the state it reads is destroyed.
    Runtime::I().RemovePump(pumpToken_);
    Shutdown();
}

// Joins the worker and discards the entries. Operations still open are not completed by this, so
// their callbacks do not run.
void HttpClient::Shutdown()
{
    impl_.reset();
}

void HttpClient::ResetForTests()
{
    I().Shutdown();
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
    // Refers to the copy inside the operation, because `request` has already been moved from.
    const HttpRequest& r = op->request_;

    auto t = std::make_unique<Transfer>(op->id_, r, EscapeURL(r.url),
        r.fallbackUrl.empty() ? std::string() : EscapeURL(r.fallbackUrl));
    Impl::Entry entry{op, nullptr, false};
    if (!r.toFile.empty()) {
        t->sink = std::make_shared<FileSink>(r.toFile, r.resume);
        entry.sink = t->sink;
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

// Marks the entry and queues the abort; the operation completes in a later Pump with the outcome
// "aborted". Unknown ids and repeated aborts are ignored.
void HttpClient::Abort(uint64_t id)
{
    if (!impl_)
        return;
    auto it = impl_->entries.find(id);
    if (it == impl_->entries.end() || it->second.aborted)
        return;
    it->second.aborted = true;
    if (it->second.sink)
        it->second.sink->Stop();
    impl_->aborted.push_back(id);
    impl_->QueueAbort(id);
}

void HttpClient::Pump()
{
    if (!impl_)
        return;
    Impl& m = *impl_;
    // An abort sets no flag, as its list belongs to the main thread, so the list is tested
    // separately.
    if (!m.news.load(std::memory_order_acquire) && m.aborted.empty())
        return;
    std::unordered_map<uint64_t, Progress> progress;
    std::vector<Done> done;
    {
        std::lock_guard lock(m.mutex);
        progress.swap(m.progress);
        done.swap(m.done);
        // Relaxed order is enough here, since the worker sets the flag under the same mutex.
        m.news.store(false, std::memory_order_relaxed);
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
    // Handled before `done`, so an abort wins over a result collected in the same call: the entry
    // is gone by the time the result looks for it.
    for (uint64_t id : aborted) {
        auto it = m.entries.find(id);
        if (it == m.entries.end())
            continue;
        HttpResponse r;
        // Keeps the byte count that the last delivered progress gave the operation.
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

    // From here on `m` must not be used, since a callback may have destroyed it. Each Delivery
    // holds its operation alive by itself.
    for (auto& d : deliveries) {
        HttpOperation& op = *d.op;
        if (d.completes) {
            op.response_ = std::move(d.response);
            Runtime::Guard([&op] { op.Complete(); });
            continue;
        }
        op.response_.received = d.progress.received;
        // 50 of 200 bytes gives 0.25. The cap keeps the fraction at 1 when more bytes arrive than
        // were expected.
        if (d.progress.expected > 0)
            op.SetProgress(std::min(1.0f, static_cast<float>(static_cast<double>(d.progress.received) / static_cast<double>(d.progress.expected))));
        // A copy is called, so the function outlives any change its own run makes to the request.
        if (auto onProgress = op.request_.onProgress) {
            auto p = d.progress;
            Runtime::Guard([&] { onProgress(p.received, p.expected); });
        }
    }
}

// Pumps while it waits, so callbacks of other operations run inside this call too. With zero
// seconds it still pumps once before it gives up.
bool HttpClient::Wait(const HttpOperation& op, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (true) {
        Pump();
        if (op.isDone())
            return true;
        auto now = Clock::now();
        // `impl_` is tested after each Pump because a callback may have reset the client.
        if (now >= deadline || !impl_)
            return false;
        Impl& m = *impl_;
        std::unique_lock lock(m.mutex);
        // Only a finished transfer ends this sleep early; progress alone is picked up on the next
        // turn, after about kIdlePollMs at most.
        m.arrived.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(kIdlePollMs)),
            [&m] { return !m.done.empty(); });
    }
}

// Counts operations until Pump takes out their entry, so an aborted or finished one is included
// until then.
size_t HttpClient::inFlight() const
{
    return impl_ ? impl_->entries.size() : 0;
}

// Escapes each byte that may not stand in a URL and leaves existing escapes alone, so "a b%20c"
// becomes "a%20b%20c" and a second pass changes nothing.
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
        // A percent sign is kept only in front of two hex digits; in "100%" it becomes "%25".
        bool escapeStart = c == '%' && i + 2 < url.size() && isHex(url[i + 1]) && isHex(url[i + 2]);
        if (kKept.find(c) != std::string_view::npos || escapeStart) {
            out += c;
            continue;
        }
        // Unsigned, because a negative char would index outside kHex. Byte 0xC3 splits into 12 and
        // 3 and is written as "%C3".
        auto b = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

} // namespace Engine::Net
