// The start-up screen: its one dialog, the repair action, the screen control, the logo rule and
// the cut-outs.
#include "Engine/Core/Time.h"
#include "Engine/Platform/Application.h"
#include "StartupFixture.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/UIExtend/ImageSpriteIndex.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "tests/support/ScopedEnv.h"

namespace StartupTest {
namespace {

using Engine::LogType;

// Base of the screen's tests. They mostly show the screen without running a check, so a dialog
// appears only when a test asks for it.
class StartupScreenTest : public StartupFixture {
protected:
    // Looks at the dialog's object in the scene, whereas IsDialogUp asks the screen; the tests use
    // both to see that the two agree.
    bool Visible() const { return IsVisible(Screen().goConfirm); }

    // The built-in resources again, in the test's folder, with the screen's logo authored as
    // `picture`.
    void AuthorLogo(const std::string& picture)
    {
        // Call this after SetUp, which points the device at the build's resources, and before
        // ShowScreen, which loads the screen from them. Once per test folder: copying over files
        // that exist is an error.
        const fs::path resources = dir / "resources";
        fs::copy(ZARN_BINARY_DIR "/Resources", resources, fs::copy_options::recursive);
        const fs::path screen = resources / (std::string(VersionCheckMgr::ScreenResource) + ".prefab.json");
        nlohmann::json json = nlohmann::json::parse(TestSupport::ReadBytes(screen));
        bool authored = false;
        // A std::function, because the lambda has to call itself by name to descend through the
        // nested objects and arrays.
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& node) {
            // The type is tested first because value() throws on anything but an object; an object
            // without a name reads as "" and is passed by.
            if (node.is_object() && node.value("name", "") == "Logo")
                for (auto& component : node["components"])
                    if (component["type"] == "Image") {
                        component["fields"]["sprite"]["name"] = picture;
                        authored = true;
                    }
            if (node.is_structured())
                for (auto& child : node)
                    walk(child);
        };
        walk(json);
        // Should the screen's layout no longer hold an Image on an object called "Logo", this
        // fails here rather than as a puzzling picture name later.
        ASSERT_TRUE(authored);
        TestSupport::WriteFile(screen, json.dump());
        // Changes one field of the profile in force and keeps the rest; a new process sets its own
        // profile and drops this one.
        auto profile = Engine::Device::Profile();
        profile.resourcesFolder = resources.string();
        Engine::Device::SetProfile(profile);
    }
};

TEST_F(StartupScreenTest, AnAlertHasOneButtonAndAQuestionBoth)
{
    auto& screen = ShowScreen();
    EXPECT_FALSE(Visible());
    // The last argument chooses the form: true gives the alert with one button, false the question
    // with two. An empty title is shown as empty text.
    screen.Confirm(nullptr, nullptr, "content", {}, true);
    EXPECT_TRUE(screen.IsDialogUp());
    EXPECT_EQ(DialogContent(), "content");
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_EQ(screen.btnConfirmText->text(), VerCheckLang::Confirm());
    EXPECT_FALSE(CancelShown());
    // An empty callback only closes the dialog.
    PressConfirm();
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(screen.IsDialogUp());

    // Accepted because the alert has closed by now; it also shows that the cancel button comes
    // back after an alert hid it.
    screen.Confirm(nullptr, nullptr, "question", "title", false);
    EXPECT_TRUE(CancelShown());
    EXPECT_EQ(DialogTitle(), "title");
    EXPECT_EQ(screen.btnCancelText->text(), VerCheckLang::Cancel());
}

// The dialog on show wins: a request while it is up is dropped, also in the frame it was asked
// for (when its scale-in has just set it to nothing) and while it closes.
TEST_F(StartupScreenTest, ARequestWhileADialogIsUpIsDropped)
{
    auto& screen = ShowScreen();
    std::vector<std::string> calls;
    // No frame passes between these two requests, so the second meets a dialog that has only just
    // been asked for.
    screen.Confirm([&] { calls.push_back("first"); }, nullptr, "first");
    screen.Confirm([&] { calls.push_back("second"); }, nullptr, "second");
    // Five frames are 0.1 s of game time. The clock advances by a fixed step, so a real delay of 0
    // ms changes nothing in the result.
    TestSupport::RunFrames(5, std::chrono::milliseconds(0));
    screen.Confirm([&] { calls.push_back("third"); }, nullptr, "third");
    EXPECT_EQ(DialogContent(), "first");
    // Pressed directly because PressConfirm waits until the dialog has closed, and the fourth
    // request must arrive while it is closing.
    screen.btnConfirm->Press();
    screen.Confirm([&] { calls.push_back("fourth"); }, nullptr, "fourth");
    ASSERT_TRUE(Until([&] { return !screen.IsDialogClosing(); }, 200));
    // One entry proves two things: the three late requests were not queued, and the first dialog
    // kept its own callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(screen.IsDialogUp());
}

// Further presses while the dialog closes are ignored: the callback runs once, after the
// dialog is hidden and half a second of game time after the press; it may open the next dialog.
TEST_F(StartupScreenTest, APressRunsItsCallbackOnceAfterTheDialogIsHidden)
{
    auto& screen = ShowScreen();
    int confirmed = 0, cancelled = 0;
    float pressedAt = 0, calledAt = 0;
    bool hiddenInCallback = false;
    // The callback captures locals by reference, so they must outlive it; the frames below let it
    // run before the test returns.
    screen.Confirm(
        [&] {
            ++confirmed;
            calledAt = Engine::Time::time();
            // Read before the next Confirm, which puts a dialog up again and would turn this
            // false.
            hiddenInCallback = !Visible() && !screen.IsDialogUp();
            screen.Confirm(nullptr, nullptr, "next");
        },
        [&] { ++cancelled; }, "question", {}, false);
    // Thirty frames, 0.6 s, so that the press does not fall into the dialog's opening.
    TestSupport::RunFrames(30, std::chrono::milliseconds(0));
    pressedAt = Engine::Time::time();
    screen.btnConfirm->Press();
    // Three frames, 0.06 s, well within the half second of closing, so the further presses meet a
    // dialog on its way out.
    TestSupport::RunFrames(3, std::chrono::milliseconds(0));
    screen.btnConfirm->Press();
    screen.btnCancel->Press();
    ASSERT_TRUE(Until([&] { return confirmed > 0; }, 200));
    // Sixty frames are 1.2 s, more than twice the closing time: a second callback from the further
    // presses would have come by then.
    TestSupport::RunFrames(60, std::chrono::milliseconds(0));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(hiddenInCallback);
    // The half second is made up of 25 steps of 0.02 s; the small allowance takes up the rounding
    // of float times.
    EXPECT_GE(calledAt - pressedAt, 0.5f - 1e-4f);
    EXPECT_EQ(DialogContent(), "next");
    EXPECT_TRUE(screen.IsDialogUp());
}

// With 7 stored as the language, content and title must both carry the component that lays out
// Arabic text.
TEST_F(StartupScreenTest, DialogTextsAreLaidOutRightToLeftInArabic)
{
    Engine::PlayerPrefs::SetInt(VerCheckLang::LanguageKey, 7);
    auto& screen = ShowScreen();
    screen.Confirm(nullptr, nullptr, "مرحبا", "عنوان");
    EXPECT_TRUE(screen.txtConfirmContent->gameObject().GetComponent<ArabicText>());
    EXPECT_TRUE(screen.txtConfirmTitle->gameObject().GetComponent<ArabicText>());
}

// Exercises the repair button on real folders: a question, the deletion when it is confirmed, then
// an alert. Each test prepares a layout, shows the screen, and reads the disk afterwards.
class RepairTest : public StartupScreenTest {
protected:
    // Worked out from the device profile at each call, so it follows a test that changes the data
    // path: with an empty path it becomes the relative "Android".
    fs::path Platform() const { return fs::path(Engine::Application::persistentDataPath()) / "Android"; }

    // The platform folder with a sub-folder, files, and a link to a folder outside the app's data.
    void Fill()
    {
        // The files come before the link because a link can be made only in a folder that exists.
        TestSupport::WriteFile(Platform() / "Packages/DefaultPackage/Cache/a.bundle", "a");
        TestSupport::WriteFile(Platform() / "settings.txt", "s");
        TestSupport::WriteFile(outside / "keep.txt", "keep");
        fs::create_directory_symlink(outside, Platform() / "link");
        // Lies beside the platform folder, not in it, so a repair has to leave it alone.
        TestSupport::WriteFile(fs::path(Engine::Application::persistentDataPath()) / "other.txt", "other");
    }

    // The base goes first since it makes the test's folder. The outside folder is merely named
    // here; it appears on disk when a test writes into it.
    void SetUp() override
    {
        StartupScreenTest::SetUp();
        outside = dir / "outside";
    }

    // Leaves the question open for the test to answer. No frame is stepped between the press and
    // the checks, so the dialog must be up at once.
    void Repair()
    {
        Screen().btnRepair->Press();
        EXPECT_EQ(DialogContent(), VerCheckLang::Repair_Confirm_Content());
        EXPECT_TRUE(CancelShown());
    }

    // A sibling of the device's data folder, so it is foreign to the app yet still removed with
    // the test's folder.
    fs::path outside;
};

// Takes the whole path: question, deletion, success alert, quit. The folder itself must remain and
// only its contents go.
TEST_F(RepairTest, ConfirmedEmptiesThePlatformFolderWithoutFollowingLinksThenTheAlertQuits)
{
    auto& screen = ShowScreen();
    Fill();
    // A dialog on show is dropped, its callbacks never called.
    bool called = false;
    // An ordinary request would be dropped while this dialog is up; the repair question is the
    // exception and takes its place.
    screen.Confirm([&] { called = true; }, nullptr, "on show");
    Repair();
    // Waits until the callback has run, so the deletion is finished when the disk is checked.
    PressConfirm();
    EXPECT_TRUE(fs::is_directory(Platform()));
    EXPECT_TRUE(fs::is_empty(Platform()));
    // The link is gone with the rest of the folder, but the file it led to must still be there.
    EXPECT_EQ(TestSupport::ReadBytes(outside / "keep.txt"), "keep");
    EXPECT_TRUE(fs::exists(fs::path(Engine::Application::persistentDataPath()) / "other.txt"));
    EXPECT_EQ(DialogContent(), VerCheckLang::Repair_Succ_Content());
    EXPECT_FALSE(CancelShown());
    // This press answers the success alert, and it is this one that asks the device to quit.
    PressConfirm();
    EXPECT_EQ(Engine::Device::quitRequests(), 1);
    // Checked last, after both dialogs have closed, so a late call of the replaced callback would
    // be noticed.
    EXPECT_FALSE(called);
}

// The same layout and the same question, answered with no: the files stay, no alert follows and
// the application keeps running.
TEST_F(RepairTest, CancelledDeletesNothing)
{
    ShowScreen();
    Fill();
    Repair();
    PressCancel();
    EXPECT_TRUE(fs::exists(Platform() / "settings.txt"));
    EXPECT_TRUE(fs::exists(Platform() / "Packages/DefaultPackage/Cache/a.bundle"));
    EXPECT_FALSE(Screen().IsDialogUp());
    EXPECT_EQ(Engine::Device::quitRequests(), 0);
}

// Deletion stays inside the app's own data folder and never empties the user's home (here the
// app's data folder with no platform name): otherwise it is refused with an error line and
// nothing is deleted.
TEST_F(RepairTest, AFolderOutsideTheAppsDataOrTheHomeFolderIsRefused)
{
    // Four ways in which the folder to empty is not one of the app's own: no data path, a relative
    // one, a platform folder that leads elsewhere, and the user's home.
    enum class Layout { NoPersistentFolder, RelativeFolder, PlatformFolderIsALink, HomeFolder };
    for (auto layout :
        {Layout::NoPersistentFolder, Layout::RelativeFolder, Layout::PlatformFolderIsALink, Layout::HomeFolder}) {
        SCOPED_TRACE(static_cast<int>(layout));
        // Every layout gets a fresh process, folder and log; without that, the error lines would
        // add up and the count of one below would fail from the second layout on. The framework's
        // own SetUp and TearDown still pair up around the loop.
        TearDown();
        SetUp();
        TestSupport::WriteFile(outside / "keep.txt", "keep");
        auto profile = Engine::Device::Profile();
        // Declared outside the branches so that the changed HOME lasts through the repair and ends
        // with this pass of the loop.
        std::optional<TestSupport::ScopedEnv> home;
        if (layout == Layout::NoPersistentFolder)
            profile.persistentDataPath = "";
        else if (layout == Layout::RelativeFolder)
            profile.persistentDataPath = "files";
        else if (layout == Layout::HomeFolder) {
            // This platform has no name of its own, so the folder to empty is the data folder
            // itself, which is made the same as HOME.
            profile.platform = Engine::RuntimePlatform::LinuxEditor;
            profile.persistentDataPath = outside.string();
            home.emplace("HOME", outside.string());
        }
        Engine::Device::SetProfile(profile);
        if (layout == Layout::PlatformFolderIsALink) {
            // The parent must exist before the link can be made in it.
            fs::create_directories(Platform().parent_path());
            fs::create_directory_symlink(outside, Platform());
        }
        ShowScreen();
        Repair();
        // The question is confirmed in every layout, so it is the deletion that refuses, not the
        // user.
        PressConfirm();
        EXPECT_EQ(TestSupport::ReadBytes(outside / "keep.txt"), "keep");
        auto errors = log->Texts(LogType::Error);
        // ASSERT, because the next line reads the first entry.
        ASSERT_EQ(errors.size(), 1u) << Logged();
        EXPECT_TRUE(errors[0].starts_with("修复失败: refusing to empty")) << errors[0];
        // A refusal ends quietly for the player: no success alert comes up, and so there is no
        // quit either.
        EXPECT_FALSE(Screen().IsDialogUp());
        EXPECT_EQ(Engine::Device::quitRequests(), 0);
    }
}

// With no platform name (an editor build) the platform folder is the app's data folder itself:
// it is left empty.
TEST_F(RepairTest, WithoutAPlatformNameTheAppsOwnFolderIsLeftEmpty)
{
    // The counterpart of the refused home folder: the platform is the same, but this folder is not
    // HOME, so emptying it is allowed.
    const fs::path app = dir / "files";
    auto profile = Engine::Device::Profile();
    profile.platform = Engine::RuntimePlatform::LinuxEditor;
    profile.persistentDataPath = app.string();
    Engine::Device::SetProfile(profile);
    TestSupport::WriteFile(app / "Packages/DefaultPackage/Cache/a.bundle", "a");
    TestSupport::WriteFile(app / "settings.txt", "s");
    ShowScreen();
    Repair();
    PressConfirm();
    EXPECT_TRUE(fs::is_directory(app));
    EXPECT_TRUE(fs::is_empty(app));
    EXPECT_EQ(DialogContent(), VerCheckLang::Repair_Succ_Content());
}

// Drives the bar through the manager. Plain values glide and may not go back, zero is the
// exception, and the form with true jumps at once in either direction.
TEST_F(StartupScreenTest, TheBarMovesForwardOnlyExceptToZero)
{
    auto& screen = ShowScreen();
    auto& mgr = *VersionCheckMgr::I;
    // Forty frames, 0.8 s of game time, four times what the move from 0.3 to 0.7 takes.
    auto settle = [] { TestSupport::RunFrames(40, std::chrono::milliseconds(0)); };
    mgr.SetValue(0.6f);
    settle();
    EXPECT_FLOAT_EQ(screen.sliderProg->value(), 0.6f);
    // Less than the 0.6 on show, so it must be ignored; the wait makes sure no slow move back is
    // under way.
    mgr.SetValue(0.3f);
    settle();
    EXPECT_FLOAT_EQ(screen.sliderProg->value(), 0.6f);
    mgr.SetValue(0);
    settle();
    EXPECT_FLOAT_EQ(screen.sliderProg->value(), 0);
    // Checked without a frame in between, since the value has to be there at once.
    mgr.SetValue(0.3f, true);
    EXPECT_FLOAT_EQ(screen.sliderProg->value(), 0.3f);
    // From 0.3 to 0.7 takes 0.2 s; a new value cuts the running move off.
    mgr.SetInfo("info", 0.7f);
    EXPECT_EQ(screen.txtInfo->text(), "info");
    // Six frames are 0.12 s of the 0.2 s, so the bar must be caught between its two ends.
    TestSupport::RunFrames(6, std::chrono::milliseconds(0));
    EXPECT_GT(screen.sliderProg->value(), 0.3f);
    EXPECT_LT(screen.sliderProg->value(), 0.7f);
    // Lower than the bar stands, yet taken, as it is set at once. If the move to 0.7 were still
    // running, it would carry the bar off again during the wait.
    mgr.SetValue(0.2f, true);
    settle();
    EXPECT_FLOAT_EQ(screen.sliderProg->value(), 0.2f);
}

// A resource version of 0 leaves the label at the app's version, while 12 is appended as a fourth
// part. The error dialog is an alert without a title whose button only closes it.
TEST_F(StartupScreenTest, TheVersionLabelAndTheErrorDialog)
{
    auto& screen = ShowScreen();
    auto& mgr = *VersionCheckMgr::I;
    mgr.SetVersion(0);
    EXPECT_EQ(screen.txtVersion->text(), "1.0.0");
    mgr.SetVersion(12);
    EXPECT_EQ(screen.txtVersion->text(), "1.0.0.12");
    mgr.ShowError("broken");
    EXPECT_EQ(DialogContent(), "broken");
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_FALSE(CancelShown());
    PressConfirm();
    EXPECT_FALSE(screen.IsDialogUp());
}

// Goes through the logo rule with a stored language, the device's language and a fixed index,
// including indices and a rule number outside the range.
TEST_F(StartupScreenTest, TheLogoFollowsTheBuildsLogoRule)
{
    // One build and phone: the rule, its fixed index, the languages it may look at, and the
    // picture expected.
    struct Case {
        int type;
        int custom;
        std::optional<int> language; // the stored preference
        Engine::SystemLanguage device;
        std::string picture;
    };
    // The screen shows a picture outside the list until the rule picks one, so that an index
    // put back to 0 shows picture 0 ("logo_zh_cn") and not what was there before.
    const Case cases[] = {
        {0, 5, 3, Engine::SystemLanguage::English, "logo_authored"},
        {1, 0, 3, Engine::SystemLanguage::English, "logo_ja"},
        {1, 0, std::nullopt, Engine::SystemLanguage::Chinese, "logo_zh_cn"},
        {1, 0, std::nullopt, Engine::SystemLanguage::German, "logo_en"},
        {2, 5, std::nullopt, Engine::SystemLanguage::English, "logo_vn"},
        {2, 13, std::nullopt, Engine::SystemLanguage::English, "logo_pt"}, // the last picture
        {2, 14, std::nullopt, Engine::SystemLanguage::English, "logo_zh_cn"}, // the picture count
        {2, -1, std::nullopt, Engine::SystemLanguage::English, "logo_zh_cn"},
        {7, 5, std::nullopt, Engine::SystemLanguage::English, "logo_zh_cn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " custom " << c.custom);
        // The new folder is needed for AuthorLogo to copy into, and the new phone has no language
        // stored, which is what the cases without a preference rely on.
        TearDown();
        SetUp();
        AuthorLogo("logo_authored");
        Zarn::Settings::ChangeLogoType = c.type;
        Zarn::Settings::CustomLogoIndex = c.custom;
        if (c.language)
            Engine::PlayerPrefs::SetInt(VerCheckLang::LanguageKey, *c.language);
        // Starts from the profile AuthorLogo has just set, so the folder with the changed logo
        // stays in force.
        auto profile = Engine::Device::Profile();
        profile.systemLanguage = c.device;
        Engine::Device::SetProfile(profile);
        auto& screen = ShowScreen();
        auto logo = screen.gameObject().FindChild("Logo")->GetComponent<Engine::UI::Image>();
        // Ends the test before the picture's name is read if the logo or its sprite is missing.
        ASSERT_TRUE(logo && logo->sprite());
        EXPECT_EQ(logo->sprite()->name, c.picture);
    }
}

// The two cut-outs are 80 and 40 units; the design's orientation decides which sides of the screen
// give way.
TEST_F(StartupScreenTest, TheScreenKeepsClearOfTheCutouts)
{
    struct Case {
        Engine::Vector2 design;
        Engine::Vector2 offsetMax;
        Engine::Vector2 offsetMin;
    };
    // In portrait the top comes down by 80 and the bottom up by 40. In landscape the same amounts
    // move to the x axis: the right edge by 80, the left by 40.
    const Case cases[] = {
        {{1080, 1920}, {0, -80}, {0, 40}},
        {{1920, 1080}, {-80, 0}, {40, 0}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        Zarn::Settings::ScreenMin = c.design;
        // Made here rather than by ShowScreen, because the cut-outs have to be set on the canvas
        // before the screen appears. ShowScreen finds the managers in place and does not make them
        // again.
        Managers();
        Zarn::UIMgr::I->canvasAdaptive->CutoutsHeight = 80;
        Zarn::UIMgr::I->canvasAdaptive->CutoutsBottonHeight = 40;
        auto& rt = *Engine::UI::RectTransform::Find(ShowScreen().gameObject());
        EXPECT_EQ(rt.offsetMax(), c.offsetMax);
        EXPECT_EQ(rt.offsetMin(), c.offsetMin);
    }
}

} // namespace
} // namespace StartupTest
