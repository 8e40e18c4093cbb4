/*
 * Moves each job from jobs_ through a worker to finished_, from which Pump runs its completion on
 * the pumping thread. One mutex guards both queues, the running count and the stop flag; neither
 * work nor completions run while it is held, so both may queue more jobs. Completions come in the
 * order their work ended, not the order it was queued.
 */
#include "Engine/Core/WorkQueue.h"

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"

namespace Engine {

WorkQueue::WorkQueue(FrameHooks& frame) : pump_(frame.Add(FramePhase::Async, [this] { Pump(); })) {}

WorkQueue::~WorkQueue()
{
    // Disconnected first so that no later frame pumps a queue being torn down. Workers finish the
    // job in hand, but jobs still queued are dropped, since stopping_ is tested before a job is
    // taken.
    pump_.Disconnect();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkQueue::Run(std::function<void()> work, std::function<void()> done)
{
    Queue({std::move(work), std::move(done)});
}

void WorkQueue::Post(std::function<void()> work) { Queue({std::move(work), nullptr}); }

void WorkQueue::Queue(Job job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // The workers start with the first job, not with the queue: a process with a second
        // thread pays for it in every allocation and every shared count, and most runs (the
        // scene, a tool without downloads) never hand work off.
        if (threads_.empty()) {
            unsigned n = std::thread::hardware_concurrency();
            // Between 2 and 4 workers: 0 (count unknown) gives 2, 16 gives 4.
            n = n < 2 ? 2 : n > 4 ? 4 : n;
            for (unsigned i = 0; i < n; ++i)
                threads_.emplace_back([this] { Worker(); });
        }
    }
    wake_.notify_one();
}

void WorkQueue::Worker()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        if (job.work)
            job.work();
        std::lock_guard lock(mutex_);
        // Counted out and listed under one lock, so pending() never misses a job in between.
        --running_;
        if (job.done) {
            finished_.push_back(std::move(job.done));
            anyFinished_.store(true, std::memory_order_release);
        }
    }
}

size_t WorkQueue::Pump()
{
    if (!anyFinished_.load(std::memory_order_acquire))
        return 0;
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
        // Cleared under the lock that workers set it under, so a completion added after the swap
        // raises it again.
        anyFinished_.store(false, std::memory_order_relaxed);
    }
    for (auto& done : ready)
        Log::Guard(done);
    return ready.size();
}

size_t WorkQueue::pending() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size() + running_ + finished_.size();
}

} // namespace Engine
