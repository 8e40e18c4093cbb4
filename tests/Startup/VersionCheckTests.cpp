// The start-up check: the version request and its reply, the forced update, the play mode,
// the configuration store's failure, and the dialogs that repeat a failed request.
#include <regex>

#include "Engine/Platform/Application.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "StartupFixture.h"

namespace StartupTest {
namespace {

using Engine::LogType;

// Adds the installed app version to the shared fixture; the tests below otherwise use the
// fixture's build, server, launch and dialog helpers.
class VersionCheckTest : public StartupFixture {
protected:
    // Reads the whole device profile and writes it back with one field changed, so the other
    // fields keep their values. It has to run before Launch to affect the version check.
    void SetAppVersion(const std::string& version)
    {
        auto profile = Engine::Device::Profile();
        profile.version = version;
        Engine::Device::SetProfile(profile);
    }
};

TEST_F(VersionCheckTest, HostUpdateDownloadsTheContentAndReportsTheStepsInOrder)
{
    // The manifest of this build is kept because the number of bundle requests is checked against
    // it below.
    auto built = Build("1.0.1");
    Serve();
    SetReply(Reply());
    Launch();
    // Waits until the start-up reports its end; if the wait gives up, the captured log is printed
    // to show how far it came.
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();

    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(VersionCheckMgr::I->playMode, EPlayMode::HostPlayMode);
    EXPECT_EQ(server->requests("Version"), 1);
    // As many requests as the manifest has bundles: with no built-in copy, the content has to come
    // from the server.
    EXPECT_EQ(BundleRequests(built.manifest), static_cast<int>(built.manifest.bundles.size()));
    // The reply's four values for the game.
    EXPECT_EQ(Zarn::Settings::ApkState, 2);
    EXPECT_EQ(Zarn::Settings::ServState, 1);
    EXPECT_EQ(Zarn::Settings::LoginUrl, "https://login.example.invalid/");
    EXPECT_FALSE(Zarn::Settings::IsForcedUpdate);
    EXPECT_EQ(Screen().txtInfo->text(), VerCheckLang::InitRes());
    // The label reads 1.0.0 while the content package checked below is 1.0.1, so mixing up the two
    // versions would show.
    EXPECT_EQ(Screen().txtVersion->text(), "1.0.0");
    EXPECT_FALSE(IsVisible(Engine::Ref<Engine::SceneObject>(&Screen().logoCanvasGroup->gameObject())));
    ASSERT_TRUE(Zarn::SqliteMgr::I->Connection());
    EXPECT_EQ(Zarn::AssetbundleMgr::I->DefaultPackageVersion, "1.0.1");
}

TEST_F(VersionCheckTest, VersionCheckOffRunsOfflineFromTheBuiltInCopyWithoutARequest)
{
    auto built = Build("1.0.1", /*builtin=*/true);
    Serve();
    // The server could answer, so the zero requests checked below come from the start-up's own
    // choice and not from a missing reply.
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

// The request as each build asks it, answered by the replies per platform and, the same, by
// plain files as any static server or CDN has them.
TEST_F(VersionCheckTest, TheRequestTakesTheBuildsFormAndAPlainFileAnswersItToo)
{
    // simulation and cdn are the two settings that shape the request; replies chooses whether the
    // server answers from a set reply or from a file on disk.
    struct Case {
        bool simulation;
        bool cdn;
        bool replies;
        std::string path;
        std::string query; // a pattern
    };
    const Case cases[] = {
        {false, false, true, "Version", R"(v=1\.0\.0&pf=Android&ch=HALVO&t=\d{4}-\d\d-\d\d%20\d\d:\d\d:\d\dZ)"},
        {false, false, false, "Version", R"(v=1\.0\.0&pf=Android&ch=HALVO&t=\d{4}-\d\d-\d\d%20\d\d:\d\d:\d\dZ)"},
        {false, true, false, "Version", R"(v=1\.0\.0&pf=Android&ch=HALVO)"},
        {true, false, true, "AssetBundles/Version_Android.txt", ""},
        {true, false, false, "AssetBundles/Version_Android.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.cdn ? " cdn" : "") + (c.replies ? " replies" : " plain file"));
        // Each case needs a fresh fixture. The first TearDown ends the one the framework set up,
        // and the framework's own TearDown later ends the one from the last SetUp, so the calls
        // stay paired.
        TearDown();
        SetUp();
        Build("1.0.1");
        Serve(c.replies);
        // Both branches serve the same JSON. The file is stored under the bare path, so the query
        // must not take part in finding it.
        if (c.replies)
            SetReply(Reply());
        else
            TestSupport::WriteFile(dir / "server" / c.path, Reply().dump());
        // The settings are made after SetUp and before Launch, so they belong to this case's
        // fixture and are in place when the request is built.
        Zarn::Settings::IsSimulationWebServer = c.simulation;
        Zarn::Settings::IsCDN = c.cdn;
        Launch();
        ASSERT_TRUE(Until([&] { return *done; })) << Logged();
        EXPECT_EQ(server->requests(c.path), 1);
        // The match covers the whole query, so the empty pattern accepts only a request without
        // one. The time's blank reaches the server as %20, unlike in the log checked next.
        EXPECT_TRUE(std::regex_match(server->lastQuery(c.path), std::regex(c.query))) << server->lastQuery(c.path);
        // The framework escapes nothing: the log has the time's blank as it was built.
        EXPECT_TRUE(log->Contains("Version:" + server->url() + "/" + c.path + (c.simulation ? "" : "?v=1.0.0")));
        bool timed = std::regex_search(Logged(), std::regex(R"(&t=\d{4}-\d\d-\d\d \d\d:\d\d:\d\dZ)"));
        // The time is sent only when neither setting is on; the CDN form keeps the other three
        // fields and drops it.
        EXPECT_EQ(timed, !c.simulation && !c.cdn);
    }
}

// Version texts compare as texts: 1.10.0 sorts before 1.9.0.
TEST_F(VersionCheckTest, AForcedUpdateStopsOnlyAnInstalledVersionThatSortsBeforeTheNewest)
{
    struct Case {
        std::string installed;
        std::optional<std::string> newest;
        bool forced;
        bool stops;
    };
    // "1.2.0" sorts before "1.3.0" and stops if the update is forced. "1.9.0" against "1.10.0" is
    // decided at the third character, where 9 sorts after 1, so the start-up goes on.
    const Case cases[] = {
        {"1.2.0", "1.3.0", true, true},
        {"1.9.0", "1.10.0", true, false},
        {"1.2.0", "1.3.0", false, false},
        {"1.2.0", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed + " against " + c.newest.value_or("none") + (c.forced ? " forced" : ""));
        TearDown();
        SetUp();
        Build("1.0.1");
        Serve();
        auto reply = Reply(c.newest.value_or(""), c.forced);
        // The empty text above only fills the argument. Removing the field makes this a reply
        // without a newest version rather than one with an empty version.
        if (!c.newest)
            reply.erase("AppVersion");
        SetReply(reply);
        SetAppVersion(c.installed);
        Launch();
        ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
        // The flag follows the reply in each case, including those where the versions let the
        // start-up go on.
        EXPECT_EQ(Zarn::Settings::IsForcedUpdate, c.forced);
        if (!c.stops) {
            EXPECT_TRUE(*done);
            continue;
        }
        EXPECT_EQ(DialogContent(), VerCheckLang::Version_Low());
        EXPECT_EQ(DialogTitle(), VerCheckLang::ErrorTitle());
        EXPECT_FALSE(CancelShown());
        // Only step 2 was reported: the start-up stopped before the content steps began.
        EXPECT_EQ(steps, (std::vector<int>{2}));
        // The button opens the download address; the start-up stays stopped, the dialog gone.
        PressConfirm();
        EXPECT_EQ(Engine::Device::openedURLs(), (std::vector<std::string>{"https://example.invalid/app.apk"}));
        // Fifty frames give a start-up that wrongly carried on, or asked again, the time to show
        // it.
        TestSupport::RunFrames(50);
        EXPECT_FALSE(*done);
        EXPECT_FALSE(DialogUp());
        EXPECT_EQ(server->requests("Version"), 1);
    }
}

// A forced update usually leads to a store page: the button opens any address it is given and
// quits only when there is none.
TEST_F(VersionCheckTest, TheForcedUpdateButtonOpensTheDownloadAddressWhateverItsSchemeAndQuitsWithoutOne)
{
    struct Case {
        std::string url;
        bool handler;
        bool opened;
        bool quits;
    };
    // Without a handler any non-empty address is opened, whatever its scheme or letter case, and
    // an empty one quits. With a handler the address goes to it, and nothing is opened and nothing
    // quits.
    const Case cases[] = {
        {"https://example.invalid/app.apk", false, true, false},
        {"HTTP://example.invalid/app.apk", false, true, false},
        {"market://details?id=com.zarn.game", false, true, false},
        {"itms-apps://apps.example.invalid/app/id123", false, true, false},
        {"", false, false, true},
        {"market://details?id=com.zarn.game", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + (c.handler ? " (handler)" : ""));
        TearDown();
        SetUp();
        Build("1.0.1");
        Serve();
        // "9.0.0" sorts after the installed version, so with the forced flag each case reaches the
        // dialog.
        auto reply = Reply("9.0.0", true);
        reply["AppDownloadURL"] = c.url;
        SetReply(reply);
        Launch();
        std::vector<std::string> handed;
        // The handler is set on the manager after Launch but before the button is pressed, which
        // is when it is called.
        if (c.handler)
            VersionCheckMgr::I->ForcedUpdateEvent = [&handed](const std::string& url) { handed.push_back(url); };
        ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
        ASSERT_EQ(DialogContent(), VerCheckLang::Version_Low());
        PressConfirm();
        // The three checks together show that exactly one of the outcomes happened: opened, quit
        // or handed over.
        EXPECT_EQ(Engine::Device::openedURLs(), c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(Engine::Device::quitRequests(), c.quits ? 1 : 0);
        EXPECT_EQ(handed, c.handler ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_FALSE(*done);
    }
}

TEST_F(VersionCheckTest, AFailedRequestShowsItsErrorAndTheButtonAsksAgain)
{
    Build("1.0.1");
    Serve();
    SetReply(Reply());
    // The fault is limited to one request, so the first fails with 503 and the retry gets the real
    // reply.
    server->SetFault("Version", Zarn::Tools::ServeFault::Unavailable, 1);
    Launch();
    ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
    ASSERT_FALSE(*done);
    // Only the start of the text is compared, since more may follow the status on the line.
    EXPECT_TRUE(DialogContent().starts_with(VerCheckLang::Request_Version_Error() + "\nHTTP 503")) << DialogContent();
    EXPECT_EQ(DialogTitle(), VerCheckLang::ErrorTitle());
    EXPECT_FALSE(CancelShown());
    EXPECT_TRUE(log->Contains("URL Error[" + server->url() + "/Version?v=1.0.0&pf=Android&ch=HALVO&t="));
    // Nothing goes on until the button is pressed.
    TestSupport::RunFrames(30);
    // The count is still 1 after thirty frames, so the failed request is not repeated on its own.
    EXPECT_EQ(server->requests("Version"), 1);

    PressConfirm();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    // The press causes exactly one more request, and the step list below holds step 2 once, so the
    // retry does not report it again.
    EXPECT_EQ(server->requests("Version"), 2);
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5, 6}));
}

// Whatever the reply holds, a reply the start-up cannot go on with shows the platform error
// and its retry; none of them leaves the start-up waiting without a word.
TEST_F(VersionCheckTest, AReplyWithoutAUsableRecordShowsThePlatformErrorAndItsRetry)
{
    struct Case {
        std::string body;
        bool logged; // refused with a reason, rather than mapped to nothing
    };
    // The bodies cover a null record, JSON of the wrong kind, text that breaks off, fields of the
    // wrong type, and an address that is absent or empty. Only null parses without a complaint, so
    // only it leaves no log entry.
    const Case cases[] = {
        {"null", false},
        {"[1, 2]", true},
        {"\"Android\"", true},
        {"{\"ResURL\": ", true},
        {"{\"ResURL\": 5}", true},
        {"{\"IsForcedUpdate\": \"yes\", \"ResURL\": \"http://127.0.0.1:1/\"}", true},
        {"{\"AppVersion\": \"1.0.0\"}", true},
        {"{\"ResURL\": \"\"}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TearDown();
        SetUp();
        Build("1.0.1");
        Serve();
        SetReply(c.body); // a text entry goes out as it stands
        Launch();
        ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
        ASSERT_FALSE(*done);
        EXPECT_EQ(DialogContent(), VerCheckLang::Version_Platform_Error());
        EXPECT_EQ(DialogTitle(), VerCheckLang::ErrorTitle());
        // Compared with the flag in both directions: a refused reply must be logged with its
        // request, and the null one must not be.
        EXPECT_EQ(log->Contains("Version[" + server->url() + "/Version?"), c.logged);

        // The good reply is in place before the press, so the second request is the one that lets
        // the start-up finish.
        SetReply(Reply());
        PressConfirm();
        ASSERT_TRUE(Until([&] { return *done; })) << Logged();
        EXPECT_EQ(server->requests("Version"), 2);
    }
}

TEST_F(VersionCheckTest, AConfigurationStoreThatCannotServeStopsTheStartUpBehindADialogThatQuits)
{
    // The 21 characters of the text are properly compressed, so unpacking succeeds and the failure
    // comes only when the result is used as a database.
    auto garbage = Zarn::ZipUtils::Compress({reinterpret_cast<const uint8_t*>("not a database at all"), 21});
    Build("1.0.2", false, 1, std::string(garbage.begin(), garbage.end()));
    Serve();
    SetReply(Reply());
    Launch();
    ASSERT_TRUE(UntilDoneOrDialog()) << Logged();
    ASSERT_FALSE(*done);
    EXPECT_TRUE(DialogContent().starts_with(VerCheckLang::ConfigInit_Error() + "\n")) << DialogContent();
    // Unlike the request errors above, this dialog has no title.
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_FALSE(CancelShown());
    // The steps run up to 5 and the last one, 6, is absent: the content arrived, and the store
    // failed after it.
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 5}));

    PressConfirm();
    EXPECT_EQ(Engine::Device::quitRequests(), 1);
    TestSupport::RunFrames(30);
    EXPECT_FALSE(*done);
}

// The pointer is taken by value, so the coroutine holds its own share and can store the answer
// even if the caller has stopped waiting. The optional stays empty until then, which keeps "no
// answer yet" apart from false.
Zarn::Tasks::CTask<> AskRemoteUpdate(std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await VersionCheckMgr::I->CheckRemoteUpdate();
}

TEST_F(VersionCheckTest, TheRemoteUpdateQueryComparesTheServersVersionTextWithTheLocalOne)
{
    Build("1.0.1");
    Serve();
    SetReply(Reply());
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    // Asks once and runs frames until the answer arrives. If none does, the expectation fails and
    // the false returned only lets the test continue.
    auto ask = [&] {
        auto answer = std::make_shared<std::optional<bool>>();
        Zarn::Tasks::CTaskExtension::Run(AskRemoteUpdate(answer));
        EXPECT_TRUE(Until([&] { return answer->has_value(); })) << Logged();
        return answer->value_or(false);
    };
    const std::string versionFile = "DefaultPackage/PackageManifest_DefaultPackage.version";
    EXPECT_FALSE(ask());
    EXPECT_EQ(server->requests(versionFile), 2); // the update's and this one
    // Building again changes what the server offers while the local content stays at 1.0.1: 1.0.2
    // counts as an update, the older 1.0.0 does not.
    Build("1.0.2");
    EXPECT_TRUE(ask());
    Build("1.0.0");
    EXPECT_FALSE(ask());
    // A version file that cannot be fetched gives the answer false, with no error for the caller
    // to handle.
    server->SetFault(versionFile, Zarn::Tools::ServeFault::NotFound);
    EXPECT_FALSE(ask());
}

TEST_F(VersionCheckTest, TheRemoteUpdateQueryAsksNothingOffline)
{
    Build("1.0.1", /*builtin=*/true);
    Serve();
    Zarn::Settings::IsVersionCheck = false;
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    auto answer = std::make_shared<std::optional<bool>>();
    Zarn::Tasks::CTaskExtension::Run(AskRemoteUpdate(answer));
    // No frame runs between the call and this check, so the offline answer must be there as soon
    // as Run returns.
    ASSERT_TRUE(answer->has_value());
    EXPECT_FALSE(answer->value());
    EXPECT_EQ(server->requests("DefaultPackage/PackageManifest_DefaultPackage.version"), 0);
}

TEST_F(VersionCheckTest, CloseRunsTheBarToTheEndFadesTheScreenOutAndDisposes)
{
    Build("1.0.1");
    Serve();
    SetReply(Reply());
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    VersionCheckMgr* mgr = VersionCheckMgr::I.get();
    // The reference is taken before closing and is checked again at the end, where it must read as
    // empty because the screen was destroyed.
    Engine::Ref<VersionCheckUI> screen = mgr->checkUI;
    // A weak pointer watches the template without keeping it alive; a shared one here would itself
    // prevent the release checked below. That it has not expired yet shows that something else
    // still holds the template.
    std::weak_ptr<Engine::ObjectTemplate> screenTemplate =
        Engine::Resources::Load<Engine::ObjectTemplate>(VersionCheckMgr::ScreenResource);
    ASSERT_FALSE(screenTemplate.expired());
    auto closed = std::make_shared<bool>(false);
    // The manager and the flag are parameters and not captures. The lambda object is gone at the
    // end of this statement, while the coroutine goes on over later frames with the copies in its
    // own frame.
    Zarn::Tasks::CTaskExtension::Run([](VersionCheckMgr* m, std::shared_ptr<bool> flag) -> Zarn::Tasks::CTask<> {
        co_await m->Close();
        *flag = true;
    }(mgr, closed));
    // Closing takes several frames, so it must not be complete straight after the call.
    EXPECT_FALSE(*closed);
    const float before = screen->sliderProg->value();
    TestSupport::RunFrames(5);
    EXPECT_GT(screen->sliderProg->value(), before); // on its way to the end
    // The wait is given a limit of 200, within which the bar and the fade both have to finish.
    ASSERT_TRUE(Until([&] { return *closed; }, 200)) << Logged();
    // One more frame lets the destruction take effect before the references are checked.
    TestSupport::RunFrames(1);
    EXPECT_FALSE(screen);
    EXPECT_FALSE(VersionCheckMgr::I);
    EXPECT_TRUE(screenTemplate.expired()) << "the screen's template is freed";
    // The screen control does nothing once the screen is gone.
    mgr->SetTitle("gone");
    mgr->SetValue(0.5f);
    mgr->SetVersion(3);
    mgr->ShowError("gone");
}

TEST_F(VersionCheckTest, CloseAfterTheScreenIsGoneCompletesAtOnceAndKeepsTheManager)
{
    Build("1.0.1");
    Serve();
    SetReply(Reply());
    Launch();
    ASSERT_TRUE(Until([&] { return *done; })) << Logged();
    // The screen is destroyed behind the manager's back, and the frame after it makes the loss
    // visible before Close is called.
    Engine::SceneObject::Destroy(&Screen().gameObject());
    TestSupport::RunFrames(1);
    auto closed = std::make_shared<bool>(false);
    Zarn::Tasks::CTaskExtension::Run([](std::shared_ptr<bool> flag) -> Zarn::Tasks::CTask<> {
        co_await VersionCheckMgr::I->Close();
        *flag = true;
    }(closed));
    // Checked without running a frame: with no screen to fade, Close must complete inside the Run
    // call. The manager then stays, whereas a close with a screen present removes it.
    EXPECT_TRUE(*closed);
    EXPECT_TRUE(VersionCheckMgr::I);
}

} // namespace
} // namespace StartupTest
