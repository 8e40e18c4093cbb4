#pragma once
// Background work whose result is handed back on the main thread: the work runs on one of a
// few worker threads, its completion runs in the frame's Async phase (or in an explicit Pump
// for tools and tests that run without frames).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine/Core/Connection.h"

namespace Engine {

class FrameHooks;

class WorkQueue {
public:
    static WorkQueue& I();

    // Hooks Pump into the frame; the workers start with the first job.
    explicit WorkQueue(FrameHooks& frame);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void Run(std::function<void()> work, std::function<void()> done);
    // Runs the work on a worker thread with nothing handed back to the main thread; any
    // thread may post (the work itself tells whoever waits for it).
    void Post(std::function<void()> work);
    // Runs the completions that have arrived; returns how many ran.
    size_t Pump();
    // Jobs queued or running, and completions not yet delivered.
    size_t pending() const;

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
    };
    void Queue(Job job);
    void Worker();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> finished_;
    // Whether finished_ may hold completions: a frame with none takes no lock.
    std::atomic<bool> anyFinished_{false};
    size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // none until the first job
    Connection pump_;
};

} // namespace Engine
