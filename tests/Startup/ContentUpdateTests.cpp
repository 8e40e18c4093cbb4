// The content update of the start-up: downloads and their retry, the carrier-network question,
// a step that raises, the progress line, the stored manifests, the download addresses and the
// bundle loads past their leading bytes.
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/AssetBundle.h"
#include "Engine/Packages/BundleFormat.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Platform/Application.h"
#include "Engine/Text/Format.h"
#include "StartupFixture.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetOffsetDecryptServices.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/AssetRemoteServices.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionUpdateOperation.h"

namespace StartupTest {
namespace {

using Engine::LogType;

class ContentUpdateTest : public StartupFixture {
protected:
    // Changes the one field of the current profile and keeps the rest. The tests call it before
    // Launch, so that the start-up already sees the network kind.
    void SetReachability(Engine::NetworkReachability reachability)
    {
        auto profile = Engine::Device::Profile();
        profile.internetReachability = reachability;
        Engine::Device::SetProfile(profile);
    }

    // The sum over all bundles is the size the player is asked about when nothing has been
    // downloaded yet.
    static int64_t TotalBytes(const PackageManifest& manifest)
    {
        int64_t total = 0;
        for (const auto& b : manifest.bundles)
            total += static_cast<int64_t>(b.size);
        return total;
    }
};

TEST_F(ContentUpdateTest, AFailedDownloadShowsTheRawErrorAndTheButtonDownloadsWithANewDownloader)
{
    auto built = Build("1.0.1");
    Serve();
    SetReply(Reply());
    const auto& failing = built.manifest.bundles.back();
    // The fault is laid on the address the client will ask for, the package name and then the file
    // name, and it must be in place before Launch.
    server->SetFault("DefaultPackage/" + failing.fileName, Zarn::Tools::ServeFault::NotFound);
    Launch();
    ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
    ASSERT_FALSE(*done);
    auto errors = log->Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << Logged();
    EXPECT_TRUE(errors[0].starts_with("文件下载失败" + failing.fileName + ",")) << errors[0];
    // The log line is the prefix, the file name, a comma and the error. Since the rest equals the
    // dialog's text, the dialog shows the bare error without the file name.
    EXPECT_EQ(errors[0], "文件下载失败" + failing.fileName + "," + DialogContent());
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_FALSE(CancelShown());
    // The failed downloader has stopped every transfer of its own.
    ASSERT_TRUE(Until([&] { return Engine::Net::HttpClient::I().inFlight() == 0; }, 500));

    // The fault has to go before the button is pressed, or the new downloader would fail on the
    // same file.
    server->ClearFaults();
    PressConfirm();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    // No step number appears twice: the button repeats the download and not the version request
    // before it.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6}));
    // One request failed and at least one more came after the button. The count is a lower bound,
    // so a downloader that tries a file several times passes too.
    EXPECT_GE(server->requests("DefaultPackage/" + failing.fileName), 2);
    ASSERT_TRUE(Zarn::SqliteMgr::I->Connection());
}

// Nothing goes over a carrier network before the player agrees to the size.
TEST_F(ContentUpdateTest, OnACarrierNetworkTheDownloadWaitsForTheQuestionAndCancelQuits)
{
    for (bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "confirmed" : "cancelled");
        // gtest has already called SetUp for the first pass and will call TearDown after the last,
        // so the pair runs in this order. Each case then has its own folders, server and request
        // counts.
        TearDown();
        SetUp();
        auto built = Build("1.0.1");
        Serve();
        SetReply(Reply());
        SetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
        Launch();
        ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
        ASSERT_FALSE(*done);
        const std::string size = VersionUpdateOperation::getSizeString(TotalBytes(built.manifest));
        EXPECT_EQ(DialogContent(), Engine::Text::Format(VerCheckLang::Version_Update_Confirm_Content(), size));
        EXPECT_EQ(DialogTitle(), VerCheckLang::Version_Update_Confirm_Title());
        EXPECT_TRUE(CancelShown());
        // The frames give a download that did not wait the time to show up in the server's count.
        TestSupport::RunFrames(30);
        EXPECT_EQ(BundleRequests(built.manifest), 0);

        if (agree) {
            PressConfirm();
            ASSERT_TRUE(Until([&] { return *done; })) << Logged();
            // Each bundle is fetched once, so the agreement neither skips a file nor starts a
            // second downloader beside the first.
            EXPECT_EQ(BundleRequests(built.manifest), static_cast<int>(built.manifest.bundles.size()));
            EXPECT_EQ(Engine::Device::quitRequests(), 0);
        } else {
            // Quitting is only requested, and the test process runs on. The frames after it show
            // that the refusal starts no download and does not finish the start-up either.
            PressCancel();
            EXPECT_EQ(Engine::Device::quitRequests(), 1);
            TestSupport::RunFrames(30);
            EXPECT_EQ(BundleRequests(built.manifest), 0);
            EXPECT_FALSE(*done);
        }
    }
}

// A step that raises shows that step's dialog; its button runs the step again.
TEST_F(ContentUpdateTest, AStepThatRaisesShowsItsRetryDialog)
{
    Build("1.0.1");
    Serve();
    SetReply(Reply());
    bool raised = false;
    // Assigning replaces the listener in force, so this one has to record the steps itself.
    AppSetupEvent::SetpCallback = [&](Step step) {
        steps.push_back(static_cast<int>(step));
        // The step is noted before the exception and the flag lets it through the second time.
        // That is why 3 stands twice in the list at the end.
        if (step == Step::ReqResVersion && !raised) {
            raised = true;
            throw std::runtime_error("listener failed");
        }
    };
    Launch();
    ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
    ASSERT_FALSE(*done);
    EXPECT_EQ(DialogContent(), VerCheckLang::Request_Version_Error());
    EXPECT_FALSE(CancelShown());
    EXPECT_TRUE(log->Contains("listener failed"));

    PressConfirm();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 3, 4, 5, 6}));
}

TEST_F(ContentUpdateTest, AFailedVersionRequestAndAFailedManifestShowTheSameTextAndRepeatTheirOwnStep)
{
    struct Case {
        std::string path;
        std::vector<int> steps; // ReqResVersion again only when the version step repeats
    };
    // Both faults bring the same dialog, so only the steps tell them apart: a missing version file
    // repeats the version step and shows 3 twice, while a missing manifest repeats its own step
    // and shows 3 once.
    const Case cases[] = {
        {"DefaultPackage/" + PackageFiles::VersionFile(PackageFiles::DefaultPrefix, "DefaultPackage"), {2, 3, 3, 4, 5, 6}},
        {"DefaultPackage/" + PackageFiles::ManifestFile(PackageFiles::DefaultPrefix, "DefaultPackage", "1.0.1"),
            {2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TearDown();
        SetUp();
        Build("1.0.1");
        Serve();
        SetReply(Reply());
        // Serve makes the server, so the fault can only be set after it.
        server->SetFault(c.path, Zarn::Tools::ServeFault::NotFound);
        Launch();
        ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
        ASSERT_FALSE(*done);
        EXPECT_EQ(DialogContent(), VerCheckLang::Request_Version_Error());
        EXPECT_EQ(DialogTitle(), "");
        server->ClearFaults();
        PressConfirm();
        ASSERT_TRUE(Until([&] { return *done; })) << Logged();
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ContentUpdateTest, ASecondLaunchDownloadsNothingAndOnlyANewerVersionTextDropsTheStoredManifests)
{
    struct Case {
        std::string cached;
        std::string next;
        bool kept;
    };
    // The versions are compared as texts. "8" sorts after "7", so the stored manifest goes; "10"
    // sorts before "9", so it stays although the number is larger; an equal text keeps it as well.
    const Case cases[] = {
        {"7", "8", false},
        {"9", "10", true}, // the text "10" sorts before "9"
        {"7", "7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cached + " then " + c.next);
        TearDown();
        SetUp();
        auto first = Build(c.cached);
        Serve();
        SetReply(Reply());
        Launch();
        ASSERT_TRUE(Until([&] { return *done; })) << Logged();
        auto manifests = fs::path(Engine::Application::persistentDataPath()) / "Packages/DefaultPackage/Manifests";
        auto cachedManifest = manifests / PackageFiles::ManifestFile(PackageFiles::DefaultPrefix, "DefaultPackage", c.cached);
        // The file must be there before the second launch, or its absence later would prove
        // nothing.
        ASSERT_TRUE(fs::exists(cachedManifest));

        // The same version is not built again, so the server goes on offering the very files the
        // device already holds.
        auto next = c.next == c.cached ? first : Build(c.next);
        // The first launch has already asked for its bundles, so only the growth from this count
        // on belongs to the second launch.
        int before = BundleRequests(next.manifest);
        Relaunch();
        ASSERT_TRUE(Until([&] { return *done; })) << Logged();
        EXPECT_EQ(fs::exists(cachedManifest), c.kept);
        if (c.next == c.cached) {
            EXPECT_EQ(BundleRequests(next.manifest), before) << "a launch with the content cached downloads nothing";
        }
    }
}

TEST_F(ContentUpdateTest, SizeTexts)
{
    // Sizes change to M only above 1048576 bytes: exactly that many still read 1024.00K, and one
    // byte more reads 1.00M. Below that the bytes are divided by 1024, so 512 gives 0.50K, and
    // 3670016 / 1048576 gives 3.50M.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0.00K"}, {512, "0.50K"}, {1048576, "1024.00K"}, {1048577, "1.00M"}, {3670016, "3.50M"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(VersionUpdateOperation::getSizeString(size), text) << size;
}

// Progress every 0.4 s: the speed is sampled only when more than a second has passed, and is
// the byte gain since the last sample.
TEST_F(ContentUpdateTest, TheProgressLineShowsTheGainOfTheLastSampleAsTheSpeed)
{
    auto& screen = ShowScreen();
    // The operation is made directly, without a launch, so the test alone decides when progress is
    // noted and with which byte counts.
    VersionUpdateOperation op("DefaultPackage", PackageManager::BuildPipelineName, "", EPlayMode::OfflinePlayMode,
        *VersionCheckMgr::I);
    const int64_t total = 100 * 1024;
    // Builds the whole line from the same language text and size function as the screen, leaving
    // the speed as the only part written out by hand.
    auto expect = [&](int64_t current, const char* speed) {
        EXPECT_EQ(screen.txtInfo->text(),
            Engine::Text::Format(VerCheckLang::Version_Update(), VersionUpdateOperation::getSizeString(current),
                VersionUpdateOperation::getSizeString(total), speed))
            << current;
    };
    op.UpdateDownProgress(total, 0);
    expect(0, "0.00K");
    // Samples at 1.2 s (3K since the start) and at 2.4 s (13K - 3K).
    const std::pair<int64_t, const char*> notes[] = {
        {1, "0.00K"}, {2, "0.00K"}, {3, "3.00K"}, {5, "3.00K"}, {8, "3.00K"}, {13, "10.00K"}, {21, "10.00K"}};
    // The gain is not divided by the time that passed: 3K in 1.2 s shows as 3.00K, not 2.50K.
    // Between samples the old speed stays, so 5K and 8K still show 3.00K, and 21K at 2.8 s still
    // shows the 10.00K of 2.4 s.
    for (const auto& [kib, speed] : notes) {
        // Adding a half before the cast rounds to the nearest whole frame, so a quotient of 23.99
        // gives 24 frames, not 23. The zero wait keeps the frames from taking real time.
        TestSupport::RunFrames(static_cast<int>(0.4 / FrameSeconds + 0.5), std::chrono::milliseconds(0));
        op.UpdateDownProgress(total, kib * 1024);
        expect(kib * 1024, speed);
    }
    // A new download starts the speed afresh.
    op.UpdateDownProgress(total, 0);
    expect(0, "0.00K");
}

TEST_F(ContentUpdateTest, TheDownloadAddressJoinsTheContentAddressAsItStandsThePackageAndTheFile)
{
    // A slash is put between the parts whatever the base ends with, so "a/b/" gets two in a row
    // and "a/b//" three. Nothing is tidied up, and the fallback address equals the main one.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/", "a/b//DefaultPackage/f"},   // as the start-up check hands it over
        {"a/b", "a/b/DefaultPackage/f"},
        {"a/b//", "a/b///DefaultPackage/f"},
    };
    for (const auto& [base, address] : cases) {
        AssetRemoteServices remote(base, "DefaultPackage");
        EXPECT_EQ(remote.GetRemoteMainURL("f"), address) << base;
        EXPECT_EQ(remote.GetRemoteFallbackURL("f"), address) << base;
    }
}

// The packer writes as many leading bytes as the bundle's name is long; both loads skip that
// many, wherever the file lies on the device.
TEST_F(ContentUpdateTest, BothBundleLoadsSkipTheLeadingBytesThePackerWrites)
{
    const std::string name = "data_blob0";
    // The folder is far longer than the 10 characters of the name, so a load that counted the
    // length of the path would skip too much and miss the start of the bundle.
    auto path = dir / "a/much/longer/folder/than/the/name/data_blob0.bundle";
    TestSupport::WriteFile(path, BundleFormat::WriteFile(name, {{"Data/blob0.bytes", AssetKind::Bytes, "payload"}}));
    BundleFileInfo info{name, path.string(), 0};
    AssetOffsetDecryptServices loader;

    // The stream starts out set, so finding it empty afterwards shows that the loader cleared it
    // rather than left it alone.
    auto stream = std::make_shared<std::istream>(nullptr);
    auto bundle = loader.LoadAssetBundle(info, stream);
    EXPECT_FALSE(stream);
    ASSERT_TRUE(bundle) << Logged();
    EXPECT_TRUE(bundle->Contains("Data/blob0.bytes"));

    // The stream is set again because the first load emptied it; otherwise the check on the
    // asynchronous load would pass without testing anything.
    stream = std::make_shared<std::istream>(nullptr);
    auto request = loader.LoadAssetBundleAsync(info, stream);
    EXPECT_FALSE(stream);
    ASSERT_TRUE(request);
    // The request is handed back before the bundle is ready, so its result is read only once it
    // reports being done.
    ASSERT_TRUE(Until([&] { return request->isDone(); }, 2000));
    ASSERT_TRUE(request->assetBundle) << request->error;
    EXPECT_TRUE(request->assetBundle->Contains("Data/blob0.bytes"));
}

} // namespace
} // namespace StartupTest
