// The start-up check: the version request and its reply, the forced update, the play mode,
// and the dialogs that repeat a failed request.
#include <regex>

#include "StartupFixture.h"
#include "Engine/Platform/Application.h"

namespace StartupTest {
namespace {

using Engine::LogType;

class VersionCheckTest : public StartupFixture {};

TEST_F(VersionCheckTest, HostUpdateDownloadsTheContentAndReportsTheStepsInOrder)
{
    auto built = Build("1.0.1");
    Serve();
    SetReply(Reply());
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();

    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(VersionCheckMgr::I->playMode, EPlayMode::HostPlayMode);
    EXPECT_EQ(server->requests("Version"), 1);
    EXPECT_EQ(BundleRequests(built.manifest), static_cast<int>(built.manifest.bundles.size()));
    // The reply's four values for the game, and the content address with one trailing "/".
    EXPECT_EQ(Zarn::Settings::ApkState, 2);
    EXPECT_EQ(Zarn::Settings::ServState, 1);
    EXPECT_EQ(Zarn::Settings::LoginUrl, "https://login.example.invalid/");
    EXPECT_FALSE(Zarn::Settings::IsForcedUpdate);
    EXPECT_EQ(Screen().txtInfo->text(), VerCheckLang::InitRes());
    EXPECT_EQ(Screen().txtVersion->text(), "1.0.0");
    ASSERT_TRUE(Zarn::SqliteMgr::I->Connection());
    EXPECT_EQ(Zarn::AssetbundleMgr::I->DefaultPackageVersion, "1.0.1");
    EXPECT_EQ(log->Count(LogType::Exception), 0u);
}

TEST_F(VersionCheckTest, VersionCheckOffRunsOfflineFromTheBuiltInCopyWithoutARequest)
{
    auto built = Build("1.0.1", /*builtin=*/true);
    Serve();
    SetReply(Reply());
    Zarn::Settings::IsVersionCheck = false;
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();

    EXPECT_EQ(server->requests("Version"), 0);
    EXPECT_EQ(BundleRequests(built.manifest), 0);
    EXPECT_TRUE(log->Contains("Not open Version Check Use OfflinePlayMode!"));
    EXPECT_TRUE(log->Contains("远程版本地为空，跳过远程版本检测!!"));
    EXPECT_EQ(VersionCheckMgr::I->playMode, EPlayMode::OfflinePlayMode);
    // Only the update's end among the content steps.
    EXPECT_EQ(steps, (std::vector<int>{2, 4, 5, 6}));
    ASSERT_TRUE(Zarn::SqliteMgr::I->Connection());
}

} // namespace
} // namespace StartupTest
