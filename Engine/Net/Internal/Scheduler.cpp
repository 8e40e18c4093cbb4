/*
 * Moves each transfer between three containers that own it in turn: waiting_ until it is due and
 * its group has a slot, running_ during an attempt, checking_ while its file is verified. Step
 * drives this from the mailbox's orders, and the transport reports back through Heard, Admit,
 * Received and Ended. An attempt that ends goes through AttemptOver to a check, a retry in
 * waiting_ or Deliver, which posts the completion. The per-group counts in groups_ must follow
 * every such move, since StartDue decides by them.
 */
#include "Engine/Net/Internal/Scheduler.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "Engine/Core/WorkQueue.h"

namespace Engine::Net {

namespace {

Scheduler::Clock::duration Seconds(double seconds)
{
    return std::chrono::duration_cast<Scheduler::Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

// The checks of downloaded files run on the work queue and hand their outcome back here. It
// outlives the scheduler, so a check that ends after a shutdown finds it closed.
struct Scheduler::CheckBox {
    std::mutex mutex;
    bool closed = false;
    Transport* transport = nullptr;
    std::vector<std::pair<uint64_t, Status>> results;

    // False when the scheduler has gone.
    bool Push(uint64_t id, Status outcome)
    {
        std::lock_guard lock(mutex);
        if (closed)
            return false;
        results.emplace_back(id, std::move(outcome));
        // Called with the lock held: the destructor needs the same lock to close the box, so the
        // transport is still there during the call.
        transport->Wake();
        return true;
    }
};

Scheduler::Scheduler(Transport& transport, Mailbox& mailbox, Now now, Jitter jitter)
    : transport_(transport), mailbox_(mailbox), now_(std::move(now)), jitter_(std::move(jitter)),
      checks_(std::make_shared<CheckBox>())
{
    checks_->transport = &transport_;
    if (!jitter_)
        jitter_ = [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); };
}

Scheduler::~Scheduler()
{
    owner_.AssertOwned("Scheduler::~Scheduler");
    {
        // Closing comes first. From here on a check that ends gets false from Push and sees to its
        // file itself.
        std::lock_guard lock(checks_->mutex);
        checks_->closed = true;
    }
    for (auto& [id, t] : running_) {
        // The transport stops before the sink closes, so no more bytes arrive for a closed file.
        transport_.Stop(*t);
        if (t->sink)
            t->sink->Close(FileSink::End::Partial);
    }
    for (auto& t : waiting_)
        if (t->sink)
            t->sink->Close(FileSink::End::Partial);
    for (auto& [id, t] : checking_)
        if (t->sink && !t->sink->resumes())
            std::remove(t->sink->path().c_str());
}

bool Scheduler::Step()
{
    owner_.AssertOwned("Scheduler::Step");
    Mailbox::Orders orders;
    if (!mailbox_.TakeOrders(orders))
        return false;
    // Sent transfers go in before cancellations are handled, so a transfer sent and cancelled in
    // the same batch is found and dropped.
    for (auto& t : orders.sent)
        Take(std::move(t));
    for (uint64_t id : orders.cancelled)
        Drop(id);
    // Time-outs and check results come before StartDue, so the slots they free and the retries
    // they queue count in this same step.
    CheckTimes();
    TakeChecks();
    StartDue();
    return true;
}

void Scheduler::Take(std::unique_ptr<Transfer> t)
{
    t->notBefore = now_();
    if (t->group)
        ++groups_[t->group.get()].members;
    waiting_.push_back(std::move(t));
    startAgain_ = true;
}

Scheduler::GroupState* Scheduler::GroupOf(const Transfer& t)
{
    // The lookup makes an entry when there is none, so ask only for a transfer that Take has
    // counted and Leave has not yet let go.
    return t.group ? &groups_[t.group.get()] : nullptr;
}

// The transfer leaves the scheduler: its group forgets it.
std::unique_ptr<Transfer> Scheduler::Leave(std::unique_ptr<Transfer> t)
{
    if (auto* g = GroupOf(*t)) {
        if (t->retryPending)
            --g->retrying;
        t->retryPending = false;
        // The key is a bare address. The entry goes while the transfer still holds the group, so a
        // later group at the same address does not inherit old counts.
        if (--g->members == 0)
            groups_.erase(t->group.get());
    }
    return t;
}

// A cancelled transfer goes without a completion: the main thread gives it its own.
void Scheduler::Drop(uint64_t id)
{
    if (auto it = running_.find(id); it != running_.end()) {
        auto t = std::move(it->second);
        running_.erase(it);
        transport_.Stop(*t);
        if (auto* g = GroupOf(*t))
            --g->running;
        startAgain_ = true;
        Leave(std::move(t));
        return;
    }
    if (auto it = checking_.find(id); it != checking_.end()) {
        // The group's running count stays as it is: the slot was given back when the attempt
        // ended. A result that still comes in is skipped by TakeChecks.
        Leave(std::move(it->second));
        checking_.erase(it);
        return;
    }
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
        if ((*it)->id == id) {
            Leave(std::move(*it));
            waiting_.erase(it);
            // The dropped transfer may have been the retry that held back the rest of its group.
            startAgain_ = true;
            return;
        }
}

void Scheduler::StartDue()
{
    owner_.AssertOwned("Scheduler::StartDue");
    auto now = now_();
    // The list is walked only when something changed or the earliest waiting retry is due.
    if (!startAgain_ && now < nextDue_)
        return;
    startAgain_ = false;
    nextDue_ = Clock::time_point::max();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Transfer& t = **it;
        if (t.notBefore > now) {
            nextDue_ = std::min(nextDue_, t.notBefore);
            ++it;
            continue;
        }
        if (auto* g = GroupOf(t)) {
            bool full = g->running >= t.group->slots();
            // While the server is away, transfers not tried yet would only fail too.
            bool held = t.attempts == 0 && g->retrying > 0;
            // A blocked transfer sets no nextDue_, because no clock frees it. It waits for
            // startAgain_: with 2 slots and 2 running, that comes when AttemptOver or Drop brings
            // the count to 1.
            if (full || held) {
                ++it;
                continue;
            }
        }
        auto owned = std::move(*it);
        // Launch adds nothing to waiting_ itself, so the iterator stays valid across the call.
        it = waiting_.erase(it);
        Launch(std::move(owned));
    }
}

void Scheduler::Launch(std::unique_ptr<Transfer> t)
{
    auto* g = GroupOf(*t);
    if (t->retryPending) {
        t->retryPending = false;
        --g->retrying;
        // Transfers held back behind the retry may go now.
        startAgain_ = true;
    }
    ++t->attempts;
    // Both clocks start afresh with each attempt. Heard moves only heardAt, so arriving bytes put
    // off the stall limit but not the time-out.
    t->begunAt = t->heardAt = now_();
    Status begun = transport_.Start(*t, *this);
    if (!begun) {
        // A file that cannot be opened here will not open on a retry either.
        Deliver(std::move(t), std::move(begun));
        return;
    }
    // Counted only once the start has succeeded, so the failure path above has no slot to give
    // back.
    if (g)
        ++g->running;
    uint64_t id = t->id;
    running_.emplace(id, std::move(t));
}

void Scheduler::Heard(Transfer& t)
{
    t.heardAt = now_();
}

bool Scheduler::Admit(Transfer& t, uint64_t more, int64_t announced)
{
    if (t.maxBodyBytes == 0)
        return true;
    // A longer body that is announced is refused before any of it is kept.
    if (announced >= 0 && static_cast<uint64_t>(announced) > t.maxBodyBytes) {
        t.PastLimit(announced);
        return false;
    }
    // The limit itself is allowed: with a limit of 1000, 600 bytes resumed and 300 received, 100
    // more pass and 101 are refused.
    if (t.resumedFrom + t.received + more > t.maxBodyBytes) {
        t.PastLimit(-1);
        return false;
    }
    return true;
}

void Scheduler::Received(Transfer& t, uint64_t received, int64_t expected)
{
    mailbox_.PostProgress(t.id, Progress{received, expected});
}

void Scheduler::Ended(Transfer& t, Status outcome)
{
    AttemptOver(t.id, std::move(outcome));
}

void Scheduler::CheckTimes()
{
    auto now = now_();
    // Gathered first, because AttemptOver erases from running_ and would upset the loop over it.
    // An attempt past both limits counts as stalled.
    std::vector<std::pair<uint64_t, bool>> expired;   // with whether it stalled
    for (auto& [id, t] : running_) {
        if (t->stallSeconds > 0 && now - t->heardAt > Seconds(t->stallSeconds))
            expired.emplace_back(id, true);
        else if (t->timeoutSeconds > 0 && now - t->begunAt >= Seconds(t->timeoutSeconds))
            expired.emplace_back(id, false);
    }
    for (auto [id, stalled] : expired)
        AttemptOver(id, running_.at(id)->Expired(stalled));
}

long Scheduler::WaitMs() const
{
    auto now = now_();
    long wait = kIdleWaitMs;
    auto until = [&](Clock::time_point due) {
        // The cast drops fractions, so 1 is added to avoid waking too early: 2.4 ms left gives 3.
        // A time already past is clamped to 1.
        long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
        wait = std::clamp(ms, 1L, wait);
    };
    for (const auto& [id, t] : running_) {
        if (t->stallSeconds > 0)
            until(t->heardAt + Seconds(t->stallSeconds));
        if (t->timeoutSeconds > 0)
            until(t->begunAt + Seconds(t->timeoutSeconds));
    }
    if (nextDue_ != Clock::time_point::max())
        until(nextDue_);
    return wait;
}

// An attempt has ended: its slot is free for the next transfer at once.
void Scheduler::AttemptOver(uint64_t id, Status outcome)
{
    auto it = running_.find(id);
    // An attempt that is already over is ignored, so its slot is not given back twice.
    if (it == running_.end())
        return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    running_.erase(it);
    transport_.Stop(*t);
    startAgain_ = true;
    auto* g = GroupOf(*t);
    if (g)
        --g->running;
    // Closing can fail too, so an attempt counts as a success only after it.
    if (outcome && t->sink && !t->sink->Close(FileSink::End::Whole))
        outcome = Fail(t->sink->ErrorText());
    if (!outcome) {
        // A server that caps a client's connections refuses every transfer past its cap.
        if (g && t->Busy())
            t->group->Lower(g->running);
        if (t->sink)
            t->sink->Close(t->RefusedRange() || t->TooLarge() ? FileSink::End::Remove : FileSink::End::Partial);
        if (t->TooLarge())
            Deliver(std::move(t), std::move(outcome));
        else
            RetryOrDeliver(std::move(t), std::move(outcome));
        return;
    }
    if (t->sink && t->verify) {
        Check(std::move(t));
        return;
    }
    Deliver(std::move(t), std::move(outcome));
}

// Checks the file on the work queue; the transfer waits in `checking_` meanwhile.
void Scheduler::Check(std::unique_ptr<Transfer> t)
{
    auto box = checks_;
    auto sink = t->sink;
    auto verify = t->verify;
    uint64_t id = t->id;
    checking_.emplace(id, std::move(t));
    // The job takes its own copies and neither `this` nor the transfer, since both may be gone
    // when it runs.
    WorkQueue::I().Post([box, sink, verify, id] {
        Status outcome = Ok();
        try {
            outcome = verify(sink->path());
        } catch (const std::exception& e) {
            outcome = Fail(e.what());
        }
        // Noted before the outcome is moved into Push, which uses it up even when it returns
        // false.
        bool failed = !outcome;
        if (!box->Push(id, std::move(outcome)) && (failed || !sink->resumes()))
            std::remove(sink->path().c_str());
    });
}

void Scheduler::TakeChecks()
{
    std::vector<std::pair<uint64_t, Status>> results;
    {
        std::lock_guard lock(checks_->mutex);
        // Swapped out so that deliveries and retries run without the lock, and checks that end
        // meanwhile can still push.
        results.swap(checks_->results);
    }
    for (auto& [id, outcome] : results) {
        auto it = checking_.find(id);
        if (it == checking_.end())
            continue;   // cancelled meanwhile
        auto t = std::move(it->second);
        checking_.erase(it);
        if (outcome) {
            Deliver(std::move(t), std::move(outcome));
            continue;
        }
        // A body that fails its check is of no use, not even to resume from.
        std::remove(t->sink->path().c_str());
        RetryOrDeliver(std::move(t), std::move(outcome));
    }
}

void Scheduler::RetryOrDeliver(std::unique_ptr<Transfer> t, Status outcome)
{
    // With retries = 2, the first and second failures queue again; after the third, 3 > 2 and the
    // failure is delivered.
    if (t->attempts > t->retry.retries) {
        Deliver(std::move(t), std::move(outcome));
        return;
    }
    double delay = t->retry.DelayBefore(t->attempts, t->retryAfterSeconds, jitter_());
    t->notBefore = now_() + Seconds(delay);
    if (auto* g = GroupOf(*t)) {
        t->retryPending = true;
        ++g->retrying;
    }
    waiting_.push_back(std::move(t));
    // nextDue_ does not know the new due time yet; without the flag StartDue could return early
    // and pass it over.
    startAgain_ = true;
}

void Scheduler::Deliver(std::unique_ptr<Transfer> t, Status outcome)
{
    t = Leave(std::move(t));
    HttpResponse r;
    r.status = t->status;
    r.received = t->received;
    r.resumedFrom = t->resumedFrom;
    r.attempts = t->attempts;
    // The flag may stem from an earlier attempt, so it is reported only with a failure.
    r.timedOut = !outcome && t->timedOut;
    r.outcome = std::move(outcome);
    if (!t->sink)
        r.body = std::move(t->body);
    mailbox_.PostDone(Done{t->id, std::move(r)});
}

} // namespace Engine::Net
