// The remote image loader against the content server on 127.0.0.1: merged loads, the memory
// and disk caches across a restart, failures of every kind, waiters that misbehave, and a
// cache that cannot be read or written.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/Log.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Media/ImageCodec.h"
#include "Engine/Platform/Application.h"
#include "ImageFiles.h"
#include "MediaFixture.h"
#include "Tools/zarn-serve/ContentServer.h"
#include "Zarn_MainLibrary/Library/Manager/LoadImageMgr.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "tests/support/RunFrames.h"
#include "tests/support/TestContent.h"

using namespace MediaTests;
using Zarn::LoadImageMgr;
using TexturePtr = std::shared_ptr<Engine::Texture>;

namespace {

// Bounds each wait, so a waiter that is not called fails its test after about five seconds instead
// of hanging it.
constexpr int FrameLimit = 5000; // frames of about a millisecond each

// Gives each test its own content server over a folder inside the test's directory. The tests
// count requests per file name on that server to tell a download from a cache hit.
class LoadImageTest : public MediaTest {
protected:
    void SetUp() override
    {
        // The base goes first: it chooses and empties `dir`, under which the content folder is
        // made.
        MediaTest::SetUp();
        content = dir / "server";
        fs::create_directories(content);
        server = std::make_unique<Zarn::Tools::ContentServer>(content);
        server->Start(0);
    }
    void TearDown() override
    {
        // The server stops before the base class deletes the folder it serves from.
        server->Stop();
        MediaTest::TearDown();
    }

    std::string Url(const std::string& name) const { return server->url() + "/" + name; }
    // Asked anew on each call, because the path follows the device profile that the fixture sets
    // for the test.
    static fs::path Pics() { return fs::path(Engine::Application::persistentDataPath()) / "pics"; }
    // Repeats the manager's naming rule: the MD5 of the whole address, server part included, plus
    // ".png". If the rule changes there, it must change here too.
    static fs::path CacheFile(const std::string& url) { return Pics() / (Zarn::MD5Utils::MD5(url) + ".png"); }

    // A waiter that records what it was given, under a tag.
    struct Served {
        // Kept in the order of the calls, so tests can check who was served first. A null texture
        // is recorded like any other.
        std::vector<std::pair<int, TexturePtr>> calls;
        LoadImageMgr::LoadEnd Waiter(int tag)
        {
            // Holds a pointer to this Served, which must therefore stay in place until its last
            // waiter has been called.
            return [this, tag](TexturePtr t) { calls.emplace_back(tag, std::move(t)); };
        }
    };

    // The process ends and starts again: the scene, the manager and the client are new.
    static void Restart()
    {
        // Copied before the restart and put back after it, so the data folder and the cached files
        // in it are found again. The content server is not restarted, so its request counts run on
        // across this call.
        auto profile = Engine::Device::Profile();   // the same phone
        Engine::Services::Restart();
        Engine::Device::SetProfile(profile);
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(Step));
        Engine::Runtime::I().Step();
    }

    fs::path content;
    std::unique_ptr<Zarn::Tools::ContentServer> server;
};

} // namespace

// Both loads are made before any frame runs, so the second meets the first still in flight and has
// to join it.
TEST_F(LoadImageTest, TwoLoadsOfOneAddressMakeOneRequestAndTheThirdIsServedAtOnce)
{
    auto original = Pattern(16, 9, 1);
    TestSupport::WriteFile(content / "a.png", Engine::ImageCodec::EncodePNG(*original).value());
    const std::string url = Url("a.png");
    Served served;
    LoadImageMgr::I().LoadImage(url, served.Waiter(1));
    LoadImageMgr::I().LoadImage(url, served.Waiter(2));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 2; }));

    EXPECT_EQ(server->requests("a.png"), 1);
    EXPECT_EQ(served.calls[0].first, 1) << "first caller first";
    EXPECT_EQ(served.calls[1].first, 2);
    ASSERT_TRUE(served.calls[0].second);
    // Compares the pointers, not the pixels: both waiters must share one object.
    EXPECT_EQ(served.calls[0].second, served.calls[1].second) << "one texture for both";
    EXPECT_EQ(served.calls[0].second->pixels, original->pixels);

    // Saved as PNG under the address's MD5, with nothing else left in the folder.
    auto saved = Engine::ImageCodec::Decode(Engine::IO::ReadFile(CacheFile(url)).value());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved.value()->pixels, original->pixels);
    // Counts the entries of the folder; a leftover temporary file would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(Pics()), fs::directory_iterator()), 1);

    LoadImageMgr::I().LoadImage(url, served.Waiter(3));
    ASSERT_EQ(served.calls.size(), 3u) << "a loaded address is served inside LoadImage";
    // No frame has run since the call, so the waiter was called before LoadImage returned, and
    // with the same object as before.
    EXPECT_EQ(served.calls[2].second, served.calls[0].second);
    EXPECT_EQ(server->requests("a.png"), 1);
}

TEST_F(LoadImageTest, ARestartReadsTheDiskCacheWithoutARequest)
{
    // Seeds 1 and 2 give different pixels (each byte is shifted by 31), so the pixels alone tell
    // the cached image from the server's new one.
    auto first = Pattern(8, 8, 1);
    TestSupport::WriteFile(content / "a.png", Engine::ImageCodec::EncodePNG(*first).value());
    const std::string url = Url("a.png");
    Served served;
    LoadImageMgr::I().LoadImage(url, served.Waiter(1));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 1; }));
    ASSERT_TRUE(served.calls[0].second);

    Restart();
    // The server's image changes under the same address: the file keeps the old one.
    TestSupport::WriteFile(content / "a.png", Png(8, 8, 2));
    LoadImageMgr::I().LoadImage(url, served.Waiter(2));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 2; }));
    ASSERT_TRUE(served.calls[1].second);
    EXPECT_EQ(served.calls[1].second->pixels, first->pixels);
    EXPECT_EQ(server->requests("a.png"), 1) << "no network request after the restart";

    // What was read from the file is kept in memory: without the file, and with another image
    // on the server, the address is served at once with the same texture.
    fs::remove(CacheFile(url));
    LoadImageMgr::I().LoadImage(url, served.Waiter(3));
    ASSERT_EQ(served.calls.size(), 3u) << "served from memory inside LoadImage";
    EXPECT_EQ(served.calls[2].second, served.calls[1].second);
    // A few frames give a late request or a late write of the file time to show up before the two
    // checks below.
    Frames(3);
    EXPECT_EQ(server->requests("a.png"), 1);
    EXPECT_FALSE(fs::exists(CacheFile(url)));
}

TEST_F(LoadImageTest, AnImagePastTheSizeLimitIsStoppedAndNotCached)
{
    constexpr uint64_t Limit = 4096;
    // A PNG body, so only its length refuses it: its pixels do not compress below the limit.
    auto noise = Engine::Texture::Create(64, 64);
    // 64 x 64 RGBA pixels are 16384 bytes, four times the limit. The assertion on large.size()
    // makes sure that the encoded file is past it too.
    const std::string bytes = TestSupport::Bytes(noise->pixels.size(), 7);
    noise->pixels.assign(bytes.begin(), bytes.end());
    const std::string large = Engine::ImageCodec::EncodePNG(*noise).value();
    ASSERT_GT(large.size(), Limit);
    const std::string small = Png(4, 4, 8);
    TestSupport::WriteFile(content / "large.png", large);
    TestSupport::WriteFile(content / "small.png", small);
    // Set on the present manager only. A restart brings back the default, so the limit is set
    // again after the next one.
    LoadImageMgr::I().MaxImageBytes = Limit;

    Engine::LogCapture log;
    Served served;
    LoadImageMgr::I().LoadImage(Url("large.png"), served.Waiter(1));
    LoadImageMgr::I().LoadImage(Url("small.png"), served.Waiter(2));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 2; }));
    // The two addresses load independently and may finish in either order, so the result is
    // matched by tag and not by position.
    for (const auto& [tag, texture] : served.calls)
        EXPECT_EQ(texture != nullptr, tag == 2) << "waiter " << tag;
    EXPECT_TRUE(log.Contains("larger than the limit of 4096 bytes"));
    EXPECT_EQ(server->requests("large.png"), 1);
    EXPECT_FALSE(fs::exists(CacheFile(Url("large.png")))) << "nothing of a refused image is saved";
    EXPECT_TRUE(fs::exists(CacheFile(Url("small.png"))));

    // The limit holds for the disk cache as well: a file past it is fetched again, and refused.
    TestSupport::WriteFile(CacheFile(Url("large.png")), large);
    // The new manager has nothing in memory, so the load below meets the oversized file just
    // placed in the cache.
    Restart();
    LoadImageMgr::I().MaxImageBytes = Limit;
    LoadImageMgr::I().LoadImage(Url("large.png"), served.Waiter(3));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 3; }));
    EXPECT_FALSE(served.calls[2].second);
    // A second request shows that the file on disk was not accepted; the null texture above shows
    // that the download was refused again.
    EXPECT_EQ(server->requests("large.png"), 2);

    // The default limit takes it.
    Restart();
    // The request count is not checked here, so the image may come from the cache file or from the
    // server.
    LoadImageMgr::I().LoadImage(Url("large.png"), served.Waiter(4));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 4; }));
    ASSERT_TRUE(served.calls[3].second);
    EXPECT_EQ(served.calls[3].second->width, 64);
}

TEST_F(LoadImageTest, AFailedLoadGivesEveryWaiterNoneAndLeavesNothingBehind)
{
    TestSupport::WriteFile(content / "busy.png", Png(4, 4));
    TestSupport::WriteFile(content / "page.png", "<html><body>Sorry</body></html>");
    server->SetFault("busy.png", Zarn::Tools::ServeFault::Unavailable);
    struct Case {
        const char* name;
        const char* logged;
    };
    // Three ways to fail: a file that was not put on the server, a fault set on the server, and a
    // page that arrives but does not decode as an image.
    for (const Case& c : {Case{"missing.png", "404"}, Case{"busy.png", "503"}, Case{"page.png", "is not an image"}}) {
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        Engine::LogCapture log;
        const std::string url = Url(c.name);
        Served served;
        LoadImageMgr::I().LoadImage(url, served.Waiter(1));
        LoadImageMgr::I().LoadImage(url, served.Waiter(2));
        ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 2; })) << c.name;
        EXPECT_FALSE(served.calls[0].second) << c.name;
        EXPECT_FALSE(served.calls[1].second) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        EXPECT_TRUE(fs::is_directory(Pics())) << "the folder is made even when every load fails";
        EXPECT_FALSE(fs::exists(CacheFile(url))) << c.name;

        // Neither cached nor left in flight: the next load asks again.
        LoadImageMgr::I().LoadImage(url, served.Waiter(3));
        ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 3; })) << c.name;
        // Three loads but two requests: the first two were merged, and the third started its own
        // after the failure.
        EXPECT_EQ(server->requests(c.name), 2) << c.name;
    }
}

TEST_F(LoadImageTest, WaitersThatLoadAgainOrThrowLoseNobody)
{
    TestSupport::WriteFile(content / "a.png", Png(4, 4));
    // Runs the same waiters through a load that succeeds and one that fails.
    for (const char* name : {"a.png", "missing.png"}) {
        Engine::LogCapture log;
        const std::string url = Url(name);
        Served served;
        // Records its own call before loading again, so calls[0] is its entry even if the inner
        // load is served at once.
        LoadImageMgr::I().LoadImage(url, [&](TexturePtr t) {
            served.calls.emplace_back(1, t);
            LoadImageMgr::I().LoadImage(url, served.Waiter(4)); // the same address again, from inside
        });
        // Stands between two recording waiters, so waiter 3 is reached only if the exception is
        // held back from the rest of the list.
        LoadImageMgr::I().LoadImage(url, [](TexturePtr) { throw std::runtime_error("waiter failed"); });
        LoadImageMgr::I().LoadImage(url, served.Waiter(3));
        // Three entries come from waiters 1, 3 and 4; the throwing one records nothing. The order
        // of 3 and 4 is left open.
        ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 3; })) << name;
        EXPECT_TRUE(log.Contains("waiter failed")) << name;
        EXPECT_EQ(served.calls[0].first, 1) << name;
        const bool loaded = served.calls[0].second != nullptr;
        EXPECT_EQ(loaded, std::string(name) == "a.png");
        // For a.png all must hold the same texture object; for missing.png all must hold null.
        for (const auto& [tag, texture] : served.calls)
            EXPECT_EQ(texture, served.calls[0].second) << name << ": waiter " << tag;
    }
}

TEST_F(LoadImageTest, AnUnreadableCacheFileIsDownloadedAgainAndReplaced)
{
    auto original = Pattern(5, 3, 4);
    TestSupport::WriteFile(content / "a.png", Engine::ImageCodec::EncodePNG(*original).value());
    const std::string url = Url("a.png");
    // Put in place before the first load, so the manager finds a cache file that exists but does
    // not decode.
    TestSupport::WriteFile(CacheFile(url), "half an image");
    Served served;
    LoadImageMgr::I().LoadImage(url, served.Waiter(1));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 1; }));
    ASSERT_TRUE(served.calls[0].second);
    EXPECT_EQ(server->requests("a.png"), 1);
    // Decoding the saved file shows that the download took the place of the bad content, not just
    // that the waiter got its image.
    auto saved = Engine::ImageCodec::Decode(Engine::IO::ReadFile(CacheFile(url)).value());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved.value()->pixels, original->pixels);
}

TEST_F(LoadImageTest, ACacheFileThatCannotBeWrittenStillServesTheImage)
{
    TestSupport::WriteFile(content / "a.png", Png(4, 4));
    const std::string url = Url("a.png");
    // A file cannot be written over a folder of the same name, so saving fails without any change
    // to permissions.
    fs::create_directories(CacheFile(url)); // a folder where the file should go
    Engine::LogCapture log;
    Served served;
    LoadImageMgr::I().LoadImage(url, served.Waiter(1));
    ASSERT_TRUE(TestSupport::RunFramesUntil(FrameLimit, [&] { return served.calls.size() == 1; }));
    ASSERT_TRUE(served.calls[0].second);
    // Exactly one error for the whole load: finding the folder on reading and failing to save over
    // it must not be logged as an error each.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
    // The disk holds no copy, so an answer before any further frame can come only from memory.
    LoadImageMgr::I().LoadImage(url, served.Waiter(2));
    ASSERT_EQ(served.calls.size(), 2u) << "kept in memory";
}
