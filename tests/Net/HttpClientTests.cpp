/*
 * Runs the shared HttpClient against a small content server that the fixture starts. The network
 * tests follow one path: write files under `content`, call Serve(), inject faults by path, send
 * requests, pump the client until the operations are done, then check the response, the file under
 * `out` and the server's own counters. Faults are set after Serve(), because they go through
 * `server`. The retry delays and the URL escaping are checked as plain calculations, without a
 * transfer. The last two tests cover calls from a foreign thread and a fork while a transfer is
 * running.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "ThreadChecks.h"
#include "tests/support/RunFrames.h"

using namespace NetTest;
using Engine::Runtime;
using Engine::Net::HttpClient;
using Engine::Net::HttpOperation;
using Engine::Net::HttpRequest;
using Zarn::Tools::ServeFault;

namespace {

constexpr double kWait = 10;   // bound of every wait; the transfers take a fraction of it

// Time-outs, retries, resuming and the body limit stay at HttpRequest's defaults; a test that
// needs them sets them on the returned request before it is sent.
HttpRequest ToFile(std::string url, const fs::path& file)
{
    HttpRequest r;
    r.url = std::move(url);
    r.toFile = file.string();
    return r;
}

// Pumps until every operation is done; false when the bound runs out first.
bool WaitAll(const std::vector<std::shared_ptr<HttpOperation>>& ops)
{
    // The bound holds for each operation in turn, not for the list: 24 operations could take up to
    // 240 s. The first one to overrun ends the loop at once.
    for (const auto& op : ops)
        if (!HttpClient::I().Wait(*op, kWait))
            return false;
    return true;
}

class HttpClientTest : public NetFixture {};

} // namespace

TEST_F(HttpClientTest, GetsIntoMemoryAndIntoAFile)
{
    std::string small = "hello, content";
    // The 17 extra bytes make the length 3145745, which is odd, so no buffer of an even size
    // divides it and the transfer has to end on a partly filled piece.
    std::string large = Bytes(3 * 1024 * 1024 + 17, 1);
    WriteFile(content / "hello.txt", small);
    WriteFile(content / "sub" / "large.bin", large);
    Serve();

    auto inMemory = HttpClient::I().Get(Url("hello.txt"), 5);
    auto toFile = HttpClient::I().Send(ToFile(Url("sub/large.bin"), out / "large.tmp"));
    // Taken before the first wait, so both must count from the moment they are sent. After WaitAll
    // the count has to be back at 0.
    EXPECT_EQ(HttpClient::I().inFlight(), 2u);
    ASSERT_TRUE(WaitAll({inMemory, toFile}));

    const auto& a = inMemory->response();
    EXPECT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, small);
    EXPECT_EQ(a.received, small.size());
    EXPECT_FALSE(a.timedOut);

    const auto& b = toFile->response();
    EXPECT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b.status, 200);
    // A transfer into a file leaves `body` empty, but `received` still counts its bytes.
    EXPECT_TRUE(b.body.empty());
    EXPECT_EQ(b.received, large.size());
    EXPECT_EQ(ReadBytes(out / "large.tmp"), large);
    EXPECT_FLOAT_EQ(toFile->progress(), 1.0f);
    EXPECT_EQ(HttpClient::I().inFlight(), 0u);
}

TEST_F(HttpClientTest, RunsManyTransfersAtOnce)
{
    constexpr int kCount = 24;
    std::vector<std::string> bodies;
    for (int i = 0; i < kCount; ++i) {
        // Even numbers get 5 bytes, odd ones 40 KiB and a few more (number 3 has 40963), so a body
        // that ends up in the wrong operation shows by its length or its content.
        bodies.push_back(Bytes(i % 2 ? 40 * 1024 + i : 5, static_cast<unsigned>(i)));
        WriteFile(content / ("f" + std::to_string(i)), bodies.back());
    }
    // The short ones trickle for a second, so they are held open together if the client runs
    // them at once, however slowly a loaded machine starts them.
    Serve(/*stall=*/3, /*slowByte=*/0.2);
    for (int i = 0; i < kCount; i += 2)
        server->SetFault("f" + std::to_string(i), ServeFault::Slow);

    std::vector<std::shared_ptr<HttpOperation>> ops;
    // Multiples of 3 go to a file. Together with the even and odd lengths this gives all four
    // mixes: 0 is short into a file, 3 long into a file, 2 short into memory and 1 long into
    // memory.
    for (int i = 0; i < kCount; ++i)
        ops.push_back(i % 3 ? HttpClient::I().Get(Url("f" + std::to_string(i)))
                            : HttpClient::I().Send(ToFile(Url("f" + std::to_string(i)), out / ("f" + std::to_string(i)))));
    ASSERT_TRUE(WaitAll(ops));
    for (int i = 0; i < kCount; ++i) {
        const auto& r = ops[i]->response();
        ASSERT_TRUE(r.ok()) << i << ": " << r.error();
        EXPECT_EQ(i % 3 ? r.body : ReadBytes(out / ("f" + std::to_string(i))), bodies[i]) << i;
    }
    // Twelve replies trickle for about 5 * 0.2 s = 1 s each. Asking for 6 at once leaves room for
    // a slow machine, while a client that ran them one after another would reach only 1.
    EXPECT_GE(server->maxActive(), kCount / 4);
}

TEST_F(HttpClientTest, FailuresGiveReadableErrorsAndLeaveNoFile)
{
    WriteFile(content / "a.bin", Bytes(200 * 1024, 7));
    Serve(/*stall=*/3);
    struct Case {
        const char* name;
        ServeFault fault;        // or, with Status, the reply's status is `status`
        std::string path;
        long status;
        std::string error;       // the whole text, or its start when `prefix`
        bool prefix;
    };
    // The truncated reply still has status 200, since the status line arrives before the body
    // breaks off. So a good status alone does not make a response ok.
    const std::vector<Case> cases = {
        {"404", ServeFault::NotFound, "a.bin", 404, "HTTP 404 Not Found", false},
        {"503", ServeFault::Unavailable, "a.bin", 503, "HTTP 503 Service Unavailable", false},
        {"missing", ServeFault::None, "nothing.bin", 404, "HTTP 404 Not Found", false},
        {"truncated", ServeFault::Truncate, "a.bin", 200, "transfer closed with", true},
        // Every status from 400 up is a failure, the first of them included.
        {"400", ServeFault::Status, "a.bin", 400, "HTTP 400 Bad Request", false},
        {"401", ServeFault::Status, "a.bin", 401, "HTTP 401 Unauthorized", false},
        {"403", ServeFault::Status, "a.bin", 403, "HTTP 403 Forbidden", false},
        {"410", ServeFault::Status, "a.bin", 410, "HTTP 410 Gone", false},
        {"429", ServeFault::Status, "a.bin", 429, "HTTP 429 Too Many Requests", false},
        {"499", ServeFault::Status, "a.bin", 499, "HTTP 499 Unknown", false},
        {"500", ServeFault::Status, "a.bin", 500, "HTTP 500 Internal Server Error", false},
        {"502", ServeFault::Status, "a.bin", 502, "HTTP 502 Bad Gateway", false},
        {"504", ServeFault::Status, "a.bin", 504, "HTTP 504 Gateway Timeout", false},
        {"599", ServeFault::Status, "a.bin", 599, "HTTP 599 Unknown", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault of kind Status needs a number as well, which SetStatus takes; the other kinds
        // carry their meaning in the enum value.
        if (c.fault == ServeFault::Status)
            server->SetStatus(c.path, static_cast<int>(c.status));
        else
            server->SetFault(c.path, c.fault);
        // A file name of its own for each case, so the check that no file is left speaks of this
        // transfer and not of an earlier one.
        fs::path file = out / (std::string(c.name) + ".tmp");
        auto toFile = HttpClient::I().Send(ToFile(Url(c.path), file));
        auto inMemory = HttpClient::I().Get(Url(c.path), 5);
        ASSERT_TRUE(WaitAll({toFile, inMemory}));
        // Both targets have to report the same failure; where the body was going must not change
        // the status or the text.
        for (const auto& op : {toFile, inMemory}) {
            const auto& r = op->response();
            EXPECT_FALSE(r.ok());
            EXPECT_FALSE(r.timedOut);
            EXPECT_EQ(r.status, c.status);
            if (c.prefix)
                EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
            else
                EXPECT_EQ(r.error(), c.error);
        }
        EXPECT_FALSE(fs::exists(file));
        // Nearly all cases share a.bin, so a fault left in place would leak into the next one.
        server->SetFault(c.path, ServeFault::None);
    }
}

TEST_F(HttpClientTest, ABodyPastItsLimitIsStoppedWhereItPassesAndFailsWithoutARetry)
{
    constexpr uint64_t kLimit = 64 * 1024;
    WriteFile(content / "large.bin", Bytes(200 * 1024, 9));
    // Exactly as long as the limit: 65536 bytes must still pass, so the limit is the largest
    // length allowed.
    WriteFile(content / "fits.bin", Bytes(kLimit, 10));
    // Compressed it announces a few hundred bytes; only the decoded bytes show its length.
    WriteFile(content / "packed.txt", std::string(200 * 1024, 'z'));
    Serve();
    server->SetFault("packed.txt", ServeFault::Gzip);
    struct Case {
        const char* name;
        std::string path;
        std::string held;        // in a resumed file before the transfer
        std::string error;       // empty: the body arrives whole
    };
    // 204800 is 200 * 1024, the length of the whole body. The resumed case expects the same text:
    // its file already holds 1000 bytes and only 203800 are left to fetch, yet the limit is held
    // against the whole.
    const std::string announced = "the body is larger than the limit of 65536 bytes (204800 bytes announced)";
    const std::vector<Case> cases = {
        {"announced", "large.bin", "", announced},
        {"resumed", "large.bin", Bytes(200 * 1024, 9).substr(0, 1000), announced},
        {"decoded", "packed.txt", "", "the body is larger than the limit of 65536 bytes"},
        {"error page", "missing.bin", "", "HTTP 404 Not Found"},
        {"at the limit", "fits.bin", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = out / (std::string(c.name) + ".part");
        HttpRequest toFile = ToFile(Url(c.path), file);
        // Only a case that holds something asks to resume; the others start without a file.
        toFile.resume = !c.held.empty();
        if (toFile.resume)
            WriteFile(file, c.held);
        HttpRequest inMemory;
        inMemory.url = Url(c.path);
        for (HttpRequest* r : {&toFile, &inMemory}) {
            r->maxBodyBytes = kLimit;
            // Two retries are allowed so that `attempts` tells the failures apart. The 404 uses
            // all three attempts, even though its page is past the limit of 4 set below, and it
            // still reports the 404. A good reply with too long a body ends after the first
            // attempt.
            r->retry = {2, 0.01, 0.01};
        }
        // The error page is shorter than any limit but this one.
        if (c.path == "missing.bin")
            inMemory.maxBodyBytes = toFile.maxBodyBytes = 4;
        // The server counts requests for a path over its whole life, and large.bin serves two
        // cases, so only the difference belongs to this one.
        int before = server->requests(c.path);
        auto a = HttpClient::I().Send(toFile);
        auto b = HttpClient::I().Send(inMemory);
        ASSERT_TRUE(WaitAll({a, b}));
        for (const auto& op : {a, b}) {
            const auto& r = op->response();
            if (c.error.empty()) {
                EXPECT_TRUE(r.ok()) << r.error();
                continue;
            }
            EXPECT_EQ(r.error(), c.error);
            EXPECT_EQ(r.attempts, c.path == "missing.bin" ? 3 : 1) << "a body past the limit is not asked for again";
            // A decoded body may have delivered bytes before it passes the limit, so up to 65536
            // are accepted here. A body whose announced length is already too great must deliver
            // none, which is checked further down.
            EXPECT_LE(r.received, kLimit);
            EXPECT_TRUE(r.body.empty() || r.body.size() <= kLimit);
        }
        if (c.error.empty()) {
            EXPECT_EQ(ReadBytes(file), Bytes(kLimit, 10));
            EXPECT_EQ(b->response().body, Bytes(kLimit, 10));
        } else {
            // This covers the resumed case too: the 1000 bytes that were there before the transfer
            // go as well.
            EXPECT_FALSE(fs::exists(file));
        }
        if (c.error == announced)
            EXPECT_EQ(a->response().received + b->response().received, 0u) << "nothing of it is kept";
        // Two operations with three attempts each make 6 requests; with one attempt each they make
        // 2.
        EXPECT_EQ(server->requests(c.path) - before, c.path == "missing.bin" ? 6 : 2);
    }
}

TEST_F(HttpClientTest, StallAndTotalTimeOutsEndTheTransfer)
{
    WriteFile(content / "stalls.bin", Bytes(1000, 2));
    WriteFile(content / "drips.bin", Bytes(1000, 3));
    Serve(/*stall=*/5, /*slowByte=*/0.02);
    server->SetFault("stalls.bin", ServeFault::Stall);
    server->SetFault("drips.bin", ServeFault::Slow);

    // The server holds its reply for 5 s and the total allows 8 s, so the 0.3 s without data is
    // the first bound to run out.
    HttpRequest stall = ToFile(Url("stalls.bin"), out / "stall.tmp");
    stall.stallSeconds = 0.3;
    stall.timeoutSeconds = 8;
    // Bytes keep coming, so only the total time-out can end this one.
    HttpRequest total = ToFile(Url("drips.bin"), out / "total.tmp");
    // At one byte each 0.02 s the 1000 bytes would take 20 s, and the gaps stay far below the 2 s
    // stall bound. The total of 0.4 s therefore ends the transfer after some 20 bytes, which is
    // why `received` must lie strictly between 0 and 1000.
    total.stallSeconds = 2;
    total.timeoutSeconds = 0.4;
    auto stalled = HttpClient::I().Send(stall);
    auto slow = HttpClient::I().Send(total);
    ASSERT_TRUE(WaitAll({stalled, slow}));

    EXPECT_TRUE(stalled->response().timedOut);
    EXPECT_EQ(stalled->response().error(), "timed out: no data for 0.3 s");
    // The stall sets in before any of the body has arrived.
    EXPECT_EQ(stalled->response().received, 0u);
    EXPECT_TRUE(slow->response().timedOut);
    EXPECT_EQ(slow->response().error(), "timed out after 0.4 s");
    EXPECT_GT(slow->response().received, 0u);
    EXPECT_LT(slow->response().received, 1000u);
    EXPECT_FALSE(fs::exists(out / "stall.tmp"));
    EXPECT_FALSE(fs::exists(out / "total.tmp"));
}

TEST_F(HttpClientTest, NetworkErrorsAreReadable)
{
    Serve();
    std::string closed = Url("x");
    // Stopped on purpose: the address is well formed but nobody answers there any more. With no
    // reply at all the status stays 0.
    server->Stop();
    auto refused = HttpClient::I().Get(closed, 5);
    // The server is gone for this request too, so an error that names the file shows that the open
    // is reported, not the refused connection.
    HttpRequest noFolder = ToFile(Url("x"), out / "missing-folder" / "x.tmp");
    auto cannotOpen = HttpClient::I().Send(noFolder);
    auto badScheme = HttpClient::I().Get("gopher://127.0.0.1/x", 5);
    ASSERT_TRUE(WaitAll({refused, cannotOpen, badScheme}));

    EXPECT_EQ(refused->response().status, 0);
    EXPECT_NE(refused->response().error().find("127.0.0.1"), std::string::npos) << refused->response().error();
    EXPECT_FALSE(refused->response().timedOut);
    EXPECT_EQ(cannotOpen->response().error(),
        "cannot open " + (out / "missing-folder" / "x.tmp").string() + ": No such file or directory");
    EXPECT_FALSE(badScheme->response().ok());
}

TEST_F(HttpClientTest, ProgressAndCompletionArriveOnTheMainThreadInTheFrame)
{
    // 12 bytes at 0.02 s each last about 0.24 s, while the frames below are about 2 ms apart. The
    // bytes are thus spread over many frames and progress is seen more than once.
    WriteFile(content / "drips.bin", Bytes(12, 4));
    Serve(3, 0.02);
    server->SetFault("drips.bin", ServeFault::Slow);
    auto mainThread = std::this_thread::get_id();

    // What the callback saw is recorded here and checked after the loop, so a wrong thread or a
    // call outside a frame shows up for each call.
    struct Seen {
        uint64_t received;
        int64_t expected;
        bool onMain;
        bool inFrame;
    };
    std::vector<Seen> seen;
    bool completedInFrame = false;
    int completions = 0;
    HttpRequest r;
    r.url = Url("drips.bin");
    r.onProgress = [&](uint64_t received, int64_t expected) {
        seen.push_back({received, expected, std::this_thread::get_id() == mainThread, Runtime::I().inFrame()});
    };
    auto op = HttpClient::I().Send(r);
    op->AddCompleted([&](Engine::AsyncOperation&) {
        ++completions;
        completedInFrame = Runtime::I().inFrame();
    });
    // Steps frames instead of calling Wait, because both callbacks are expected to run while a
    // frame is in progress.
    ASSERT_TRUE(TestSupport::RunFramesUntil(2000, [&] { return op->isDone(); }, std::chrono::milliseconds(2)));
    EXPECT_TRUE(op->response().ok()) << op->response().error();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedInFrame);
    ASSERT_GE(seen.size(), 2u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].onMain);
        EXPECT_TRUE(seen[i].inFrame);
        EXPECT_EQ(seen[i].expected, 12);
        if (i > 0) {
            // Strictly greater: a progress call that brings no new bytes would fail here.
            EXPECT_GT(seen[i].received, seen[i - 1].received);
        }
    }
    EXPECT_EQ(seen.back().received, 12u);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST_F(HttpClientTest, AbortStopsWritingRemovesTheFileAndCompletesOnce)
{
    // 400 bytes at 0.01 s each take about 4 s, so the abort falls well inside the transfer.
    WriteFile(content / "drips.bin", Bytes(400, 5));
    Serve(3, 0.01);
    server->SetFault("drips.bin", ServeFault::Slow);
    fs::path file = out / "drips.tmp";
    int progressAfterAbort = 0;
    bool aborted = false;
    HttpRequest r = ToFile(Url("drips.bin"), file);
    // `aborted` adds 0 before the abort and 1 after it, so the counter stays at 0 unless progress
    // is reported too late.
    r.onProgress = [&](uint64_t, int64_t) { progressAfterAbort += aborted; };
    auto op = HttpClient::I().Send(r);
    int completions = 0;
    op->AddCompleted([&](Engine::AsyncOperation&) { ++completions; });
    // Let some bytes land first.
    for (int i = 0; i < 500 && op->response().received < 5; ++i) {
        HttpClient::I().Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Five bytes need about 50 ms and the loop allows at least 1 s. With fewer, the file might not
    // exist yet and its removal would prove nothing.
    ASSERT_GE(op->response().received, 5u);
    EXPECT_TRUE(fs::exists(file));

    op->Abort();
    aborted = true;
    EXPECT_FALSE(fs::exists(file));   // at once, not at the next pump
    // Abort removes the file itself but leaves the completion to a later pump, so the callback
    // does not run inside the call to Abort.
    EXPECT_FALSE(op->isDone());
    ASSERT_TRUE(HttpClient::I().Wait(*op, kWait));
    EXPECT_EQ(op->response().error(), "aborted");
    EXPECT_EQ(completions, 1);
    // A second abort on a finished operation must change nothing. The 20 pumps then span at least
    // 100 ms, time enough for the server to have sent more bytes, which must neither recreate the
    // file nor reach a callback.
    op->Abort();
    for (int i = 0; i < 20; ++i) {
        HttpClient::I().Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progressAfterAbort, 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(HttpClient::I().inFlight(), 0u);
}

TEST_F(HttpClientTest, ShutdownStopsTransfersWithoutCallbacks)
{
    WriteFile(content / "stalls.bin", Bytes(100, 6));
    WriteFile(content / "ok.txt", "fine");
    Serve(/*stall=*/5);
    server->SetFault("stalls.bin", ServeFault::Stall);
    int callbacks = 0;
    std::vector<std::shared_ptr<HttpOperation>> ops;
    for (int i = 0; i < 4; ++i) {
        HttpRequest r = ToFile(Url("stalls.bin"), out / ("s" + std::to_string(i)));
        r.onProgress = [&](uint64_t, int64_t) { ++callbacks; };
        ops.push_back(HttpClient::I().Send(r));
        ops.back()->AddCompleted([&](Engine::AsyncOperation&) { ++callbacks; });
    }
    // Nothing pumps the client here: the requests have to reach the server without the main
    // thread's help. All four must be open before the shutdown, or it would have less to stop.
    for (int i = 0; i < 500 && server->requests("stalls.bin") < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    // The operations outlive the client, since `ops` still holds them. They stay unfinished for
    // good, and Abort on them must be harmless.
    HttpClient::ResetForTests();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(fs::exists(out / ("s" + std::to_string(i))));
        EXPECT_FALSE(ops[i]->isDone());
        ops[i]->Abort();
    }
    // Gives a callback that was left queued its chance to run, so that the count of 0 means
    // something.
    Runtime::I().RunFrames(3);
    HttpClient::I().Pump();
    EXPECT_EQ(callbacks, 0);

    // The client must be usable again after the reset, not only stopped.
    auto after = HttpClient::I().Get(Url("ok.txt"), 5);
    ASSERT_TRUE(HttpClient::I().Wait(*after, kWait));
    EXPECT_EQ(after->response().body, "fine");
}

TEST_F(HttpClientTest, ResumesFromWhatTheFileHolds)
{
    std::string whole = Bytes(100 * 1024, 8);
    WriteFile(content / "r.bin", whole);
    Serve();
    struct Case {
        const char* name;
        std::string held;           // in the file before the transfer
        ServeFault fault;
        long status;
        uint64_t resumedFrom;
        int attempts;
    };
    // In the first case 4000 bytes are held, the server answers 206 and the rest is appended. In
    // the second it sends everything with 200, so the file has to start over; appending would
    // leave 4000 bytes too many. In the third the file has 102404 bytes against 102400, and the
    // single retry is enough to begin again from nothing. An empty file has nothing to resume and
    // gives a plain 200.
    const std::vector<Case> cases = {
        {"range", whole.substr(0, 4000), ServeFault::None, 206, 4000, 1},
        {"whole body instead", whole.substr(0, 4000), ServeFault::IgnoreRange, 200, 0, 1},
        // Longer than the body: the server refuses the range, and the retry starts afresh.
        {"refused range", whole + "more", ServeFault::None, 200, 0, 2},
        {"empty file", "", ServeFault::None, 200, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = out / "r.part";
        // Rewritten for each case, because the transfer before it left the whole body in this same
        // file.
        WriteFile(file, c.held);
        server->SetFault("r.bin", c.fault);
        HttpRequest r = ToFile(Url("r.bin"), file);
        r.resume = true;
        r.retry = {1, 0.01, 0.01};
        auto op = HttpClient::I().Send(r);
        ASSERT_TRUE(HttpClient::I().Wait(*op, kWait));
        const auto& response = op->response();
        EXPECT_TRUE(response.ok()) << response.error();
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.resumedFrom, c.resumedFrom);
        EXPECT_EQ(response.attempts, c.attempts);
        EXPECT_EQ(ReadBytes(file), whole);
        server->SetFault("r.bin", ServeFault::None);
    }

    // A transfer cut short keeps what arrived; one that is not resumable keeps nothing.
    server->SetFault("r.bin", ServeFault::Truncate);
    for (bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resumable" : "not resumable");
        fs::path file = out / (resume ? "cut.part" : "cut.tmp");
        HttpRequest r = ToFile(Url("r.bin"), file);
        // No cut.part was written beforehand, so this also covers a resumable request that has no
        // file to start from.
        r.resume = resume;
        auto op = HttpClient::I().Send(r);
        ASSERT_TRUE(HttpClient::I().Wait(*op, kWait));
        EXPECT_FALSE(op->response().ok());
        if (resume) {
            // The server cuts the body at half, 51200 of 102400 bytes. They must be kept exactly,
            // since a later attempt continues from the length of the file.
            EXPECT_EQ(ReadBytes(file), whole.substr(0, whole.size() / 2));
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

TEST_F(HttpClientTest, AGroupKeepsToItsSlotsAndABusyServerLowersThem)
{
    for (int i = 0; i < 8; ++i)
        WriteFile(content / ("g" + std::to_string(i)), Bytes(20, static_cast<unsigned>(i)));
    // Each reply lasts long enough that every transfer the client runs overlaps the others.
    Zarn::Tools::ContentServer::Options options;
    // 20 bytes at 0.01 s each keep a reply open for about 0.2 s.
    options.slowByteSeconds = 0.01;
    // The server turns away what goes past two transfers at once from one client; busyReplies()
    // counts those refusals.
    options.clientCap = 2;
    Serve(options);
    for (int i = 0; i < 8; ++i)
        server->SetFault("g" + std::to_string(i), ServeFault::Slow);
    struct Case {
        int slots;
        int expectSlots;
    };
    // The first case stays within the cap and keeps its 2 slots. The second begins with 6 and must
    // have come down to 2 by the time all transfers are done.
    for (Case c : {Case{2, 2}, Case{6, 2}}) {
        SCOPED_TRACE(c.slots);
        int busyBefore = server->busyReplies();
        // The requests share this one group, and the test keeps its own reference so that it can
        // read the slots afterwards.
        auto group = std::make_shared<Engine::Net::TransferGroup>(c.slots);
        std::vector<std::shared_ptr<HttpOperation>> ops;
        for (int i = 0; i < 8; ++i) {
            HttpRequest r;
            r.url = Url("g" + std::to_string(i));
            r.group = group;
            // Refused transfers need retries to get through in the end; all eight bodies must
            // arrive in both cases.
            r.retry = {3, 0.01, 0.05};
            ops.push_back(HttpClient::I().Send(r));
        }
        ASSERT_TRUE(WaitAll(ops));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(ops[i]->response().body, Bytes(20, static_cast<unsigned>(i))) << ops[i]->response().error();
        EXPECT_EQ(group->slots(), c.expectSlots);
        // Within the cap nothing is refused; past it only the first transfers over it are.
        EXPECT_EQ(server->busyReplies() - busyBefore == 0, c.slots <= 2);
        // With 6 slots against a cap of 2 at most 4 transfers can be refused. More would mean that
        // refused ones were sent again before the slots had been lowered.
        EXPECT_LE(server->busyReplies() - busyBefore, c.slots - 2);
    }
}

TEST(RetryPolicy, DelaysGrowWithJitterWithinTheirBoundAndHonourRetryAfter)
{
    // Five retries, a first delay of 1 s and a bound of 10 s.
    const Engine::Net::RetryPolicy policy{5, 1, 10};
    struct Case {
        int retry;
        double retryAfter;
        double random;
        double delay;
    };
    // The full delay doubles with each retry up to the bound, and `random` picks a point in its
    // upper half. Retry 3 has 4 s in full, and 0.5 gives 4 * 0.75 = 3 s. A `retryAfter` of -1
    // stands for none. Retry 50 checks that the doubling stays bounded however high the number is.
    const Case cases[] = {
        {1, -1, 0.0, 0.5}, {1, -1, 0.999999, 1.0}, {2, -1, 0.0, 1.0}, {3, -1, 0.5, 3.0},
        {4, -1, 0.0, 4.0}, {5, -1, 0.0, 5.0},   // 16 s is past the bound: 10 s, halved at the least
        {50, -1, 0.999999, 10.0},
        {1, 7, 0.0, 7.0}, {1, 0.2, 0.0, 0.5},   // a shorter Retry-After does not shorten the delay
        {1, 3600, 0.0, 10.0},                   // nor does a long one pass the bound
    };
    // The tolerance is needed for the rows with 0.999999: the last of them comes to 9.999995
    // rather than 10.
    for (const auto& c : cases)
        EXPECT_NEAR(policy.DelayBefore(c.retry, c.retryAfter, c.random), c.delay, 1e-5)
            << c.retry << " " << c.retryAfter << " " << c.random;

    // The time is passed in, so the dates below give the same seconds on any day the test runs.
    const double now = 1700000000;   // Tue, 14 Nov 2023 22:13:20 GMT
    struct Header {
        const char* value;
        double seconds;
    };
    // Blanks around a number are ignored, and a date becomes its distance from `now`: 22:13:50
    // less 22:13:20 is 30. A date already past gives 0, so -1 is left to mean a value that cannot
    // be used.
    const Header headers[] = {
        {"120", 120}, {" 0 ", 0}, {"Tue, 14 Nov 2023 22:13:50 GMT", 30}, {"Tue, 14 Nov 2023 22:00:00 GMT", 0},
        {"-5", -1}, {"1.5", -1}, {"soon", -1}, {"", -1},
    };
    for (const auto& h : headers)
        EXPECT_EQ(Engine::Net::RetryPolicy::ParseRetryAfter(h.value, now), h.seconds) << h.value;
}

TEST_F(HttpClientTest, EscapesWhatMayNotStandInAURL)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // A percent sign stays only when two hex digits follow it. In "%zz%4" neither does: the first
    // has letters that are not hex, the second just one digit, so both become %25. Bytes outside
    // ASCII are escaped one by one. The text with control characters is given its length, 4,
    // because it ends in a zero byte that would otherwise cut it short.
    const std::vector<Case> cases = {
        {"http://h/Version?v=1.0&t=2024-05-01 13:45:09Z", "http://h/Version?v=1.0&t=2024-05-01%2013:45:09Z"},
        {"http://u@h:80/a/b;c=d?x=[1]&y=$!'()*+,#frag", "http://u@h:80/a/b;c=d?x=[1]&y=$!'()*+,#frag"},
        {"-._~AZaz09", "-._~AZaz09"},
        {"a%20b%2Fc", "a%20b%2Fc"},          // escapes already made stay as they are
        {"100%", "100%25"},
        {"%zz%4", "%25zz%254"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\xC3\xA9\xE4\xB8\xAD", "%C3%A9%E4%B8%AD"},
        {std::string("\t\n\x7F\0", 4), "%09%0A%7F%00"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClient::EscapeURL(c.in), c.out) << c.in;
}

TEST_F(HttpClientTest, SendsTextsWithBlanksAndReadsFileURLs)
{
    WriteFile(content / "with blank é.txt", "blank");
    WriteFile(content / "Version", "reply");
    Serve();
    // Callers pass the text as they built it; the client escapes it.
    auto named = HttpClient::I().Get(Url("with blank é.txt"), 5);
    // The query holds a blank, which may not stand in a request line. The server must still find
    // the file "Version" by the path in front of the question mark.
    auto version = HttpClient::I().Get(Url("Version?v=1.0.0&pf=Android&ch=dev&t=2024-05-01 13:45:09Z"), 5);
    // The blank and the accented letter are escaped for file URLs as well, and must be turned back
    // before the file is opened.
    auto local = HttpClient::I().Get("file://" + (content / "with blank é.txt").string());
    HttpRequest copy = ToFile("file://" + (content / "Version").string(), out / "copy.tmp");
    auto localToFile = HttpClient::I().Send(copy);
    // A local file that is missing has no HTTP status to build a text from, but the error must not
    // be empty.
    auto missing = HttpClient::I().Get("file://" + (content / "none.txt").string());
    ASSERT_TRUE(WaitAll({named, version, local, localToFile, missing}));

    EXPECT_EQ(named->response().body, "blank") << named->response().error();
    EXPECT_EQ(version->response().body, "reply") << version->response().error();
    EXPECT_EQ(local->response().body, "blank") << local->response().error();
    EXPECT_TRUE(localToFile->response().ok()) << localToFile->response().error();
    EXPECT_EQ(ReadBytes(out / "copy.tmp"), "reply");
    EXPECT_FALSE(missing->response().ok());
    EXPECT_FALSE(missing->response().error().empty());
}

TEST_F(HttpClientTest, AnEntryCalledOffTheMainThreadIsCaught)
{
    if (!Engine::ThreadOwner::kChecked)
        GTEST_SKIP() << "builds without assertions leave the check out";
    // The calls are made on a foreign thread first and then again on this one. Only the first two
    // may be reported, so two names are expected and not four. The join keeps the two rounds apart
    // and the order of the names fixed.
    auto caught = CaughtThreadChecks([] {
        std::thread([] {
            (void)HttpClient::I().inFlight();
            HttpClient::I().Pump();
        }).join();
        (void)HttpClient::I().inFlight();
        HttpClient::I().Pump();
    });
    EXPECT_EQ(caught, (std::vector<std::string>{"HttpClient::inFlight", "HttpClient::Pump"}));
}

TEST_F(HttpClientTest, AForkedChildStartsAfresh)
{
    WriteFile(content / "stalls.bin", "x");
    Serve(/*stall=*/5);
    server->SetFault("stalls.bin", ServeFault::Stall);
    // The parent has a worker and a transfer in flight when it forks.
    auto parents = HttpClient::I().Get(Url("stalls.bin"), 8);
    // Forking before the request has reached the server could miss the case that matters, a worker
    // busy with a transfer.
    for (int i = 0; i < 500 && server->requests("stalls.bin") < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing of the parent's transfer comes along, and shutting down does not wait for
        // the parent's worker, which was not forked. The child stays off the network: new
        // threads and sockets after forking a threaded process are not dependable, least of
        // all under the sanitizers.
        bool fresh = HttpClient::I().inFlight() == 0;
        // If the shutdown waited for a thread that does not exist in this process, the child would
        // hang here and the parent's bounded wait would report it. The exit that follows skips
        // exit handlers and static destructors, which belong to the parent's test run.
        HttpClient::I().ResetForTests();
        ::_exit(fresh ? 0 : 1);
    }
    // -1 does not read as a normal exit, since its low seven bits are set, so a child that was
    // never collected ends up in the failure branch.
    int status = -1;
    // Polls for at least 10 s in place of a blocking wait, so a child that hangs cannot hang the
    // whole run.
    for (int i = 0; i < 2000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child did not finish";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    parents->Abort();
}
