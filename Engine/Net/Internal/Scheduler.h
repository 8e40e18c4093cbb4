#pragma once
// The HTTP client's transfer scheduler. It owns every transfer from the moment the worker
// takes it from the mailbox until its completion goes back, and decides what goes on the
// network when: the slots of a group of transfers (lowered when a busy server caps a client's
// connections), retries after their delay or the server's Retry-After, the stall and total
// time-outs of an attempt, the limit of a body, and the check of a downloaded file. It talks
// to the network only through a Transport and reads the time from the clock it is given, so
// it runs the same against curl and against a test's fakes. Worker thread only: it belongs to
// the thread that makes it.
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "Engine/Core/ThreadOwner.h"
#include "Engine/Net/Internal/Mailbox.h"
#include "Engine/Net/Internal/Transfer.h"
#include "Engine/Net/Internal/Transport.h"

namespace Engine::Net {

class Scheduler final : public TransferEvents {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    // A number in [0, 1) that spreads the delays of retries.
    using Jitter = std::function<double()>;

    // How long the worker waits at most when nothing happens; bounds how late a stall is seen.
    static constexpr long kIdleWaitMs = 50;

    Scheduler(Transport& transport, Mailbox& mailbox, Now now = &Clock::now, Jitter jitter = {});
    // Ends what is left without a completion: a file keeps what a resumable transfer received.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One turn before the network's: takes what the mailbox holds, ends attempts whose time
    // is up, takes the outcomes of file checks and starts what is due. False once the mailbox
    // is closed.
    bool Step();
    // Starts every waiting transfer whose time has come and whose group has a free slot.
    void StartDue();
    // How long the worker may wait for the network before the next turn.
    long WaitMs() const;

    size_t running() const { return running_.size(); }
    size_t waiting() const { return waiting_.size(); }

    // TransferEvents
    void Heard(Transfer& t) override;
    bool Admit(Transfer& t, uint64_t more, int64_t announced) override;
    void Received(Transfer& t, uint64_t received, int64_t expected) override;
    void Ended(Transfer& t, Status outcome) override;

private:
    // What the scheduler counts of a group of transfers.
    struct GroupState {
        int running = 0;
        int retrying = 0;
        int members = 0;
    };
    struct CheckBox;

    void Take(std::unique_ptr<Transfer> t);
    void Drop(uint64_t id);
    GroupState* GroupOf(const Transfer& t);
    std::unique_ptr<Transfer> Leave(std::unique_ptr<Transfer> t);
    void Launch(std::unique_ptr<Transfer> t);
    void CheckTimes();
    void AttemptOver(uint64_t id, Status outcome);
    void Check(std::unique_ptr<Transfer> t);
    void TakeChecks();
    void RetryOrDeliver(std::unique_ptr<Transfer> t, Status outcome);
    void Deliver(std::unique_ptr<Transfer> t, Status outcome);

    ThreadOwner owner_;
    Transport& transport_;
    Mailbox& mailbox_;
    Now now_;
    Jitter jitter_;
    std::minstd_rand random_{std::random_device{}()};

    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running_;
    std::list<std::unique_ptr<Transfer>> waiting_;   // in the order sent; retries at the back
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> checking_;
    std::unordered_map<const TransferGroup*, GroupState> groups_;
    std::shared_ptr<CheckBox> checks_;
    bool startAgain_ = false;
    Clock::time_point nextDue_ = Clock::time_point::max();
};

} // namespace Engine::Net
