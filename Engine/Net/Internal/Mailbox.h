#pragma once
// Where the HTTP client's main thread and its worker meet, and the only state both touch. The
// main thread puts transfers and cancellations in and takes progress and completions out; the
// worker takes the one and puts the other. One mutex guards it. A flag says that something
// waits for the main thread, so an idle frame sees that there is nothing without the lock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Engine/Net/HttpClient.h"
#include "Engine/Net/Internal/Transfer.h"

namespace Engine::Net {

struct Progress {
    uint64_t received = 0;
    int64_t expected = -1;
};

struct Done {
    uint64_t id = 0;
    HttpResponse response;
};

class Mailbox {
public:
    // `wakeWorker` breaks the worker's wait when something is put in for it.
    explicit Mailbox(std::function<void()> wakeWorker) : wakeWorker_(std::move(wakeWorker)) {}

    // --- main thread ---
    void Send(std::unique_ptr<Transfer> t);
    void Cancel(uint64_t id);
    // The worker is to stop.
    void Close();
    // Progress or a completion waits; takes no lock.
    bool HasMail() const { return hasMail_.load(std::memory_order_acquire); }
    struct Mail {
        std::unordered_map<uint64_t, Progress> progress;   // the latest of each transfer
        std::vector<Done> done;                            // in the order they ended
    };
    Mail Take();
    // Waits until a completion is in or the time comes.
    void WaitForDone(std::chrono::steady_clock::time_point until);

    // --- worker ---
    struct Orders {
        std::vector<std::unique_ptr<Transfer>> sent;
        std::vector<uint64_t> cancelled;
    };
    // What the main thread has put in since; false once the mailbox is closed.
    bool TakeOrders(Orders& orders);
    void PostProgress(uint64_t id, Progress progress);
    void PostDone(Done done);

private:
    std::function<void()> wakeWorker_;
    std::atomic<bool> hasMail_{false};

    std::mutex mutex_;
    std::condition_variable doneArrived_;
    Orders orders_;
    bool closed_ = false;
    Mail mail_;
};

} // namespace Engine::Net
