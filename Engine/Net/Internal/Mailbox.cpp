/*
 * Hands whole batches between the two threads: one side puts items in under the lock and the other
 * swaps the lot out, so neither holds the lock while it works through them.
 */
#include "Engine/Net/Internal/Mailbox.h"

namespace Engine::Net {

void Mailbox::Send(std::unique_ptr<Transfer> t)
{
    {
        std::lock_guard lock(mutex_);
        orders_.sent.push_back(std::move(t));
    }
    // The wake follows the unlock, so the worker does not run straight into a held lock.
    wakeWorker_();
}

void Mailbox::Cancel(uint64_t id)
{
    {
        std::lock_guard lock(mutex_);
        orders_.cancelled.push_back(id);
    }
    wakeWorker_();
}

void Mailbox::Close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wakeWorker_();
}

Mailbox::Mail Mailbox::Take()
{
    Mail taken;
    std::lock_guard lock(mutex_);
    std::swap(taken, mail_);
    // Cleared under the lock, so a post that comes right after the swap sets it again and is not
    // missed.
    hasMail_.store(false, std::memory_order_release);
    return taken;
}

void Mailbox::WaitForDone(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(mutex_);
    // Progress alone does not end the wait.
    doneArrived_.wait_until(lock, until, [this] { return !mail_.done.empty(); });
}

bool Mailbox::TakeOrders(Orders& orders)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    std::swap(orders, orders_);
    return true;
}

void Mailbox::PostProgress(uint64_t id, Progress progress)
{
    std::lock_guard lock(mutex_);
    mail_.progress[id] = progress;
    hasMail_.store(true, std::memory_order_release);
}

void Mailbox::PostDone(Done done)
{
    {
        std::lock_guard lock(mutex_);
        mail_.done.push_back(std::move(done));
        hasMail_.store(true, std::memory_order_release);
    }
    doneArrived_.notify_all();
}

} // namespace Engine::Net
