// The HTTP client's scheduler without sockets: a fake transport records what goes out and tells
// what comes back, and the clock moves only when a test moves it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/ThreadOwner.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Net/Internal/Mailbox.h"
#include "Engine/Net/Internal/Scheduler.h"
#include "ThreadChecks.h"

namespace {

using namespace Engine::Net;
using Engine::Fail;
using Engine::Ok;
using Engine::Status;
using Clock = Scheduler::Clock;

class FakeTransport final : public Transport {
public:
    // Starting always succeeds and moves no bytes. The map only borrows the transfer, and a test
    // ends the attempt later through End.
    Status Start(Transfer& t, TransferEvents&) override
    {
        starts.push_back(t.id);
        live[t.id] = &t;
        return Ok();
    }
    void Stop(Transfer& t) override
    {
        // An attempt leaves the live map only here, so the tests that find it gone after End also
        // rely on the scheduler calling Stop for attempts that ended by themselves. A Stop for an
        // id that is not live is not recorded.
        if (live.erase(t.id))
            stops.push_back(t.id);
    }
    // Nothing sleeps in this transport: the tests call Step themselves, so there is no loop to
    // wake.
    void Wake() override {}

    std::map<uint64_t, Transfer*> live;   // attempts on the network
    std::vector<uint64_t> starts;         // every attempt, in the order they went out
    std::vector<uint64_t> stops;          // attempts taken off the network
};

class SchedulerTest : public ::testing::Test {
protected:
    // Sends a request; ids count from 1.
    uint64_t Send(const HttpRequest& r)
    {
        uint64_t id = ++lastId;
        mailbox.Send(std::make_unique<Transfer>(id, r, r.url, r.fallbackUrl));
        // The step takes the request out of the mailbox and starts it in the same call if its
        // group has a free slot, so a test can look at the transport right after Send.
        scheduler.Step();
        return id;
    }
    uint64_t Send(RetryPolicy retry = {}, std::shared_ptr<TransferGroup> group = nullptr)
    {
        HttpRequest r;
        // The address carries the id the request is about to get, since the other overload raises
        // lastId by one before it uses it.
        r.url = "http://host/" + std::to_string(lastId + 1);
        r.retry = retry;
        r.group = std::move(group);
        return Send(r);
    }
    void Advance(double seconds)
    {
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        scheduler.Step();
    }
    // The lookup throws for an id that is not on the network, so a test that ends a queued or
    // finished transfer fails here at once.
    Transfer& Live(uint64_t id) { return *transport.live.at(id); }
    // The attempt in flight ends with this reply (status 0: none came) and outcome.
    void End(uint64_t id, Status outcome, long status = 200, double retryAfter = -1)
    {
        Transfer& t = Live(id);
        t.status = status;
        t.retryAfterSeconds = retryAfter;
        scheduler.Ended(t, std::move(outcome));
        // Ended may free a slot or leave a retry waiting; this call fills the free slot without
        // moving the clock or needing another Step.
        scheduler.StartDue();
    }
    // Taking empties the list, so each call returns what completed since the last one. The tests
    // that loop over cases count on this when they expect exactly one completion.
    std::vector<Done> Completions() { return mailbox.Take().done; }

    FakeTransport transport;
    Mailbox mailbox{[] {}};
    // The scheduler reads this through the lambda below. It has to stay above the scheduler, like
    // the transport and the mailbox, because members are built in the order they are declared and
    // destroyed in reverse.
    Clock::time_point now{};
    // The jitter of 1 gives every retry the whole delay of its policy.
    Scheduler scheduler{transport, mailbox, [this] { return now; }, [] { return 1.0; }};
    uint64_t lastId = 0;
};

} // namespace

TEST_F(SchedulerTest, AGroupRunsNoMoreThanItsSlotsAndABusyReplyLowersThem)
{
    auto group = std::make_shared<TransferGroup>(2);
    // Four requests meet two slots: 1 and 2 go out, 3 and 4 wait. When 1 ends, 3 takes its place.
    for (int i = 0; i < 4; ++i)
        Send({}, group);
    EXPECT_EQ(transport.starts, (std::vector<uint64_t>{1, 2}));

    End(1, Ok());
    EXPECT_EQ(transport.starts, (std::vector<uint64_t>{1, 2, 3}));
    auto done = Completions();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, 1u);
    EXPECT_TRUE(done[0].response.ok());

    // The server refuses the third: it takes one connection of this client at a time.
    End(3, Fail("HTTP 503 Service Unavailable"), 503);
    // The busy reply lowers the slots from 2 to 1 but leaves the second request running. That one
    // now fills the only slot, so 4 has to wait until 2 ends.
    EXPECT_EQ(group->slots(), 1);
    EXPECT_EQ(transport.starts.size(), 3u) << "the second still runs";
    End(2, Ok());
    EXPECT_EQ(transport.starts, (std::vector<uint64_t>{1, 2, 3, 4}));
}

TEST_F(SchedulerTest, AFailedAttemptIsRetriedAfterItsDelayOrTheServersRetryAfter)
{
    struct Case {
        const char* name;
        long status;
        double retryAfter;
        double firstDelay;
        double delay;
    };
    // The wait is the longer of the policy's delay and the server's Retry-After: 1 against 5 gives
    // 5, and 2 against 0.5 gives 2. A Retry-After of -1 means the reply had none, which leaves the
    // policy's 2.
    const Case cases[] = {
        {"network error", 0, -1, 2, 2},
        {"busy, Retry-After", 503, 5, 1, 5},
        {"busy, a shorter Retry-After", 429, 0.5, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t id = Send(RetryPolicy{1, c.firstDelay, 30});
        End(id, Fail("failed"), c.status, c.retryAfter);
        // The two advances straddle the due time: for a delay of 5 s the clock stands at 4.99 s,
        // where nothing may run, and then at 5.01 s, where the retry must be out.
        Advance(c.delay - 0.01);
        EXPECT_EQ(transport.live.count(id), 0u) << "not before its time";
        Advance(0.02);
        ASSERT_EQ(transport.live.count(id), 1u);
        EXPECT_EQ(Live(id).attempts, 2);
        EXPECT_TRUE(Completions().empty());

        // The single retry is used up, so this failure completes the transfer with the error of
        // the last attempt, not of the first.
        End(id, Fail("failed again"), c.status, c.retryAfter);
        auto done = Completions();
        ASSERT_EQ(done.size(), 1u) << "one retry is all the policy gives";
        EXPECT_EQ(done[0].response.error(), "failed again");
        EXPECT_EQ(done[0].response.attempts, 2);
    }
}

TEST_F(SchedulerTest, WhileATransferWaitsForItsRetryItsGroupStartsNoNewOne)
{
    auto group = std::make_shared<TransferGroup>(4);
    uint64_t first = Send(RetryPolicy{1, 1, 30}, group);
    // The Retry-After of 3 s outweighs the policy's 1 s. The first transfer is off the network
    // meanwhile, yet the second may not slip in: at 2.9 s the only start is still the first one,
    // and at 3.1 s the first is out again.
    End(first, Fail("HTTP 503 Service Unavailable"), 503, 3);
    uint64_t second = Send({}, group);
    Advance(2.9);
    EXPECT_EQ(transport.starts, std::vector<uint64_t>{first});
    Advance(0.2);
    EXPECT_EQ(transport.live.count(first), 1u);
    End(first, Ok());
    EXPECT_EQ(transport.live.count(second), 1u);
}

TEST_F(SchedulerTest, ACancelledTransferGoesWithoutACompletionAndFreesItsSlot)
{
    struct Case {
        const char* name;
        bool running;
    };
    // With one slot, a runs and b waits. Cancelling b touches no network, so no stop is recorded;
    // cancelling a stops it and hands the slot to b within the same Step. The recorded lists are
    // cleared because both cases share one fixture.
    for (Case c : {Case{"queued", false}, Case{"running", true}}) {
        SCOPED_TRACE(c.name);
        transport.starts.clear();
        transport.stops.clear();
        auto group = std::make_shared<TransferGroup>(1);
        uint64_t a = Send({}, group);
        uint64_t b = Send({}, group);
        uint64_t cancelled = c.running ? a : b;
        uint64_t kept = c.running ? b : a;
        mailbox.Cancel(cancelled);
        scheduler.Step();
        EXPECT_EQ(transport.stops, c.running ? std::vector<uint64_t>{a} : std::vector<uint64_t>{});
        ASSERT_EQ(transport.live.count(kept), 1u);
        End(kept, Ok());
        auto done = Completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].id, kept);
        EXPECT_EQ(transport.starts, c.running ? (std::vector<uint64_t>{a, b}) : (std::vector<uint64_t>{a}));
        // The cancelled transfer must be gone from both counts, or it would go on holding a slot
        // of its group.
        EXPECT_EQ(scheduler.running() + scheduler.waiting(), 0u);
    }
}

TEST_F(SchedulerTest, AnAttemptEndsWhenItStallsOrRunsPastItsTime)
{
    struct Case {
        const char* name;
        double stallSeconds;
        double timeoutSeconds;
        std::string error;
    };
    // A limit of 0 is switched off: the first case lives past 1 s in total, and the second is
    // never ended for a stall.
    const Case cases[] = {
        {"stall", 1, 0, "timed out: no data for 1 s"},
        {"total", 0, 1, "timed out after 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r;
        r.url = "http://host/slow";
        r.stallSeconds = c.stallSeconds;
        r.timeoutSeconds = c.timeoutSeconds;
        uint64_t id = Send(r);
        // Bytes come every 0.6 s: never a stall, but the time as a whole runs on.
        Advance(0.6);
        scheduler.Heard(Live(id));
        Advance(0.39);
        ASSERT_EQ(transport.live.count(id), 1u);
        // The clock stands at 0.99 s, with the last bytes heard at 0.6 s. In the stall case 0.62
        // more makes 1.01 s of silence; in the other 0.02 more makes 1.01 s since the start.
        Advance(c.stallSeconds > 0 ? 0.62 : 0.02);
        EXPECT_EQ(transport.live.count(id), 0u);
        auto done = Completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_TRUE(done[0].response.timedOut);
        EXPECT_EQ(done[0].response.error(), c.error);
    }
}

TEST_F(SchedulerTest, ABodyPastItsLimitIsRefusedAndNotAskedForAgain)
{
    struct Case {
        const char* name;
        uint64_t kept;          // bytes of body already kept
        uint64_t more;
        int64_t announced;
        std::string error;      // empty: admitted
    };
    // The limit is 100. An announced 200 is refused although the first 10 bytes would fit; 95 + 10
    // = 105 is refused by count, with -1 for no announced size; 90 + 10 = 100 is just admitted.
    const Case cases[] = {
        {"announced", 0, 10, 200, "the body is larger than the limit of 100 bytes (200 bytes announced)"},
        {"passed by its bytes", 95, 10, -1, "the body is larger than the limit of 100 bytes"},
        {"at the limit", 90, 10, 100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest r;
        r.url = "http://host/large";
        r.maxBodyBytes = 100;
        // Two retries are allowed, so the single attempt expected below shows that a refused body
        // is not tried again.
        r.retry = {2, 0.01, 0.01};
        uint64_t id = Send(r);
        Transfer& t = Live(id);
        t.received = c.kept;
        bool admitted = scheduler.Admit(t, c.more, c.announced);
        EXPECT_EQ(admitted, c.error.empty());
        // What the transport makes of an attempt whose bytes were refused, or that went on.
        End(id, admitted ? Ok() : t.Outcome(CURLE_WRITE_ERROR, false));
        auto done = Completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].response.error(), c.error);
        EXPECT_EQ(done[0].response.attempts, 1);
    }
}

TEST_F(SchedulerTest, ItsTurnsBelongToTheThreadThatMadeIt)
{
    // Without assertions the handler would never be called and the expected entry would be
    // missing.
    if (!Engine::ThreadOwner::kChecked)
        GTEST_SKIP() << "builds without assertions leave the check out";
    auto caught = NetTest::CaughtThreadChecks([this] {
        // The call from the second thread must be reported and the same call from the thread that
        // made the scheduler must not, so exactly one entry is expected. The join keeps the two
        // turns from overlapping.
        std::thread([this] { scheduler.StartDue(); }).join();
        scheduler.StartDue();
    });
    EXPECT_EQ(caught, std::vector<std::string>{"Scheduler::StartDue"});
}
