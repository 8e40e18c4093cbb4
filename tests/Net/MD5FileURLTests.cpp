/*
 * Checks the answer and the error log of MD5Utils::MD5FileURL for bodies fetched over HTTP and
 * from file URLs. Run() starts the coroutine Check as a root task and steps frames until it has
 * stored its answer; the test then compares that answer and the captured error lines.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "NetFixture.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "tests/support/RunFrames.h"

using namespace NetTest;
using Engine::LogCapture;
using Engine::LogType;
using TestSupport::RunFramesUntil;
using Zarn::MD5Utils;
using Zarn::Tasks::CTask;
using Zarn::Tasks::CTaskExtension;

namespace {

// The texts are taken by value, because the coroutine goes on after the statement that started it,
// when references to temporaries would be dead.
CTask<> Check(std::string url, std::string md5, std::optional<bool>* result)
{
    *result = co_await MD5Utils::MD5FileURL(url, md5);
}

class MD5FileURLTest : public NetFixture {
protected:
    void SetUp() override
    {
        // The base comes first. Task state from an earlier test is then cleared before a new
        // manager is created.
        NetFixture::SetUp();
        Zarn::Tasks::RoutineBase::ResetForTests();
        Zarn::CTaskMgr::Create();
    }

    // Runs the check as a root task and steps frames until it answers (bounded).
    std::optional<bool> Run(const std::string& url, const std::string& md5)
    {
        // Empty means no answer yet, so a check that never finishes cannot pass for an expected
        // `false`.
        std::optional<bool> result;
        CTaskExtension::Run(Check(url, md5, &result));
        EXPECT_TRUE(RunFramesUntil(5000, [&] { return result.has_value(); }));
        return result;
    }
};

} // namespace

TEST_F(MD5FileURLTest, ComparesTheBodysChecksumAndLogsFailedRequests)
{
    // MD5 of "The quick brown fox jumps over the lazy dog".
    const std::string md5 = "9e107d9d372bb6826bd81d3542a419d6";
    WriteFile(content / "fox.txt", "The quick brown fox jumps over the lazy dog");
    Serve();
    server->SetFault("gone.txt", Zarn::Tools::ServeFault::Unavailable);
    std::string fileURL = "file://" + (content / "fox.txt").string();
    struct Case {
        std::string url;
        std::string md5;
        bool expected;
        std::string errorLine;   // empty: nothing is logged
    };
    const std::vector<Case> cases = {
        {Url("fox.txt"), md5, true, ""},
        {fileURL, md5, true, ""},
        {Url("fox.txt"), "9E107D9D372BB6826BD81D3542A419D6", false, ""},   // ordinal comparison
        {Url("fox.txt"), "d41d8cd98f00b204e9800998ecf8427e", false, ""},
        {Url("missing.txt"), md5, false, "HTTP 404 Not Found URL:" + Url("missing.txt")},
        {Url("gone.txt"), md5, false, "HTTP 503 Service Unavailable URL:" + Url("gone.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.md5);
        // A new capture for each case, so the count of error lines covers this request alone.
        LogCapture log;
        EXPECT_EQ(Run(c.url, c.md5), c.expected);
        auto errors = log.Texts(LogType::Error);
        if (c.errorLine.empty()) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.errorLine);
        }
    }

    // A server that is gone: the network error, then the address.
    std::string url = Url("fox.txt");
    server->Stop();
    LogCapture log;
    EXPECT_EQ(Run(url, md5), false);
    auto errors = log.Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with(" URL:" + url)) << errors[0];
    // The line must be longer than its ending, which means that some error text stands before the
    // address.
    EXPECT_GT(errors[0].size(), (" URL:" + url).size());
}
