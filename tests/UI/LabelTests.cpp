// Localised labels (their texts come from the sample game's code once it is loaded) and the
// rich-text alpha updater.
#include <gtest/gtest.h>

#include "Engine/UI/Text.h"
#include "HotFix/HostFixture.h"
#include "UITestSupport.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/UIExtend/RichTextAlphaUpdater.h"
#include "Zarn_MainLibrary/Library/UIExtend/UILangText.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

namespace {

using Engine::SceneObject;

// Prepares the game's images without loading them, so that each test picks the moment when Load()
// makes the texts available to its labels.
class LangTextTest : public HotFixTest::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        BuildOffline(HotFixTest::SampleImages());
        FreshManagers();
    }

    // A label with its authored text and key, as a screen template makes it.
    UILangText& Label(const std::string& key, SceneObject* parent = nullptr,
                      Engine::UI::TextAnchor alignment = Engine::UI::TextAnchor::UpperLeft)
    {
        auto& object = SceneObject::Create("Label", parent);
        // Kept inactive until the text, alignment and key are in place, so that activation finds
        // the label complete.
        object.SetActive(false);
        auto& text = object.AddComponent<Engine::UI::Text>();
        text.setText("authored");
        text.setAlignment(alignment);
        auto& lang = object.AddComponent<UILangText>();
        // The key goes in through the JSON reader, as a template's field would, and not through
        // setKey, which can trigger a lookup.
        Engine::Json::ReadValue(nlohmann::json{{"key", key}}, lang, "UILangText");
        object.SetActive(true);
        return lang;
    }
};

} // namespace

TEST_F(LangTextTest, LabelsKeepTheirAuthoredTextUntilTheCodeIsLoadedThenShowTheirKeys)
{
    auto& early = Label("hero_title");
    auto& gone = Label("hero_name");
    Engine::Runtime::I().Step(); // they start: the code is not loaded yet
    EXPECT_EQ(early.Value(), "authored");
    early.setKey("menu_start"); // the key read at the load is the current one
    SceneObject::DestroyImmediate(&gone.gameObject()); // a label gone before the load does not hear it
    ASSERT_TRUE(Load().done);
    // The load itself brings the text in: no Step or Refresh comes between.
    EXPECT_EQ(early.Value(), "Start");

    auto& late = Label("hero_title");
    Engine::Runtime::I().Step();
    EXPECT_EQ(late.Value(), "Hero: Arin");
    late.setKey("hero_name");
    EXPECT_EQ(late.Value(), "Arin");
    // Text written past the label shows whether a lookup happens: setKey with an unchanged key
    // leaves it alone, while Refresh looks the key up regardless.
    late.gameObject().GetComponent<Engine::UI::Text>()->setText("changed");
    late.setKey("hero_name");
    EXPECT_EQ(late.Value(), "changed") << "the same key looks nothing up";
    late.Refresh();
    EXPECT_EQ(late.Value(), "Arin");
}

TEST_F(LangTextTest, ArabicGoesRightToLeftAndAnotherLanguageGetsTheAuthoredAlignmentBack)
{
    ASSERT_TRUE(Load().done);
    // The language is chosen before the label starts, because the ArabicText is expected right
    // after its first Step.
    Zarn::PlayerPrefsUtils::SetInt("ELangType", 7);
    auto& lang = Label("menu_start", nullptr, Engine::UI::TextAnchor::MiddleLeft);
    Engine::Runtime::I().Step();
    auto arabic = lang.gameObject().GetComponent<ArabicText>();
    ASSERT_TRUE(arabic) << "added for Arabic";
    EXPECT_EQ(arabic->originalText, "Start");
    // Forces the right alignment by hand, so that the later return to MiddleLeft proves that a
    // change was undone.
    arabic->SetText("Start", false, true);
    EXPECT_EQ(lang.gameObject().GetComponent<Engine::UI::Text>()->alignment(), Engine::UI::TextAnchor::MiddleRight);

    Zarn::PlayerPrefsUtils::SetInt("ELangType", 2);
    lang.Refresh();
    EXPECT_EQ(lang.Value(), "Start");
    EXPECT_EQ(lang.gameObject().GetComponent<Engine::UI::Text>()->alignment(), Engine::UI::TextAnchor::MiddleLeft);
}

TEST_F(LangTextTest, TheManagerRefreshesEveryActiveLabelOfTheCanvas)
{
    ASSERT_TRUE(Load().done);
    // The fixture's first scene has the canvas, and the UI manager bound to it.
    auto& canvasObject = *SceneObject::Find(Zarn::UIMgr::CanvasObjectName);
    auto& ui = *Zarn::UIMgr::I;
    auto& shown = Label("menu_start", &canvasObject);
    auto& hidden = Label("menu_start", &canvasObject);
    // Both labels start and take their text while active. The stale text must come after this
    // step, or starting could overwrite it.
    Engine::Runtime::I().Step();
    for (auto* label : {&shown, &hidden})
        label->gameObject().GetComponent<Engine::UI::Text>()->setText("stale");
    hidden.gameObject().SetActive(false);
    // Both labels are children of the canvas, so being inactive is the sole difference between the
    // one refreshed and the one skipped.
    ui.RefreshLang();
    EXPECT_EQ(shown.Value(), "Start");
    EXPECT_EQ(hidden.Value(), "stale");
}

namespace {

class AlphaUpdaterTest : public UITests::UITest {};

} // namespace

TEST_F(AlphaUpdaterTest, ColourTagAlphaFollowsTheLabelsAlpha)
{
    auto& text = SceneObject::Create("Label").AddComponent<Engine::UI::Text>();
    // Two tags carry eight hex digits and follow the alpha, whatever the case of the word color.
    // The malformed closing tag, the six-digit colour and the named colour must come through
    // untouched.
    text.setText("a<color=#FF0000FF>b</COLOR=x><Color=#00ff00ff>c</color><color=#ff0000>d</color><color=red>e</color>");
    auto& updater = text.gameObject().AddComponent<RichTextAlphaUpdater>();
    struct Case {
        float alpha;
        const char* digits;
    };
    // Alpha is scaled by 255 and cut, not rounded: 0.5 gives 127.5, so 127 or 7f, and 0.05 gives
    // 12.75, so 12 or 0c.
    const Case cases[] = {{0.5f, "7f"}, {1, "ff"}, {0, "00"}, {0.05f, "0c"}};
    // Each case rewrites the text left by the one before, so the tags must still be recognised
    // after their digits have become 00.
    for (const auto& c : cases) {
        text.setColor({1, 1, 1, c.alpha});
        EXPECT_EQ(text.text(), std::string("a<color=#FF0000") + c.digits + ">b</COLOR=x><Color=#00ff00" + c.digits +
                                   ">c</color><color=#ff0000>d</color><color=red>e</color>")
            << c.alpha;
    }
    text.setColor({1, 1, 1, 1});
    EXPECT_FALSE(updater.Txt.get() == nullptr);
}

TEST_F(AlphaUpdaterTest, TheUpdaterChangesOnlyTheLabelItWatchesAndLeavesItWhenDisabled)
{
    auto& a = SceneObject::Create("A").AddComponent<Engine::UI::Text>();
    auto& b = SceneObject::Create("B").AddComponent<Engine::UI::Text>();
    for (auto* t : {&a, &b})
        t->setText("<color=#ffffffff>x</color>");
    auto& updater = a.gameObject().AddComponent<RichTextAlphaUpdater>();
    updater.Txt = &b; // pointed elsewhere while it watches a
    a.setColor({1, 1, 1, 0.5f});
    EXPECT_EQ(a.text(), "<color=#ffffff7f>x</color>");
    EXPECT_EQ(b.text(), "<color=#ffffffff>x</color>");
    // Disabling must detach from a, the label being watched, though Txt already names b.
    updater.setEnabled(false);
    a.setColor({1, 1, 1, 0});
    EXPECT_EQ(a.text(), "<color=#ffffff7f>x</color>") << "no longer watched";
    updater.setEnabled(true); // now watches b
    b.setColor({1, 1, 1, 0});
    EXPECT_EQ(b.text(), "<color=#ffffff00>x</color>");
    // Destroying an enabled updater must end its watch on b, which outlives it.
    SceneObject::DestroyImmediate(&updater);
    b.setColor({1, 1, 1, 1});
    EXPECT_EQ(b.text(), "<color=#ffffff00>x</color>");
}
