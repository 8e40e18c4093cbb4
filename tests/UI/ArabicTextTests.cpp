// Right-to-left layout: real ICU shaping, colour tags across the reversal, the word-by-word wrap
// from the right end (with fixed-width glyphs: DejaVu Sans Mono at 16 px advances 10 px a
// character), alignment, and the shaped preview of an input field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Text/ArabicShaper.h"
#include "Engine/Text/Utf8.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "UITestSupport.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicInputText.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

using namespace UITests;
using Engine::UI::Text;
using Engine::UI::TextAnchor;

namespace {

std::string Shape(const std::string& logical)
{
    return Engine::Text::ToUtf8(Engine::Text::ArabicShaper().Fix(Engine::Text::ToUtf16(logical)));
}

// Leaves the text as it is, so that the wrap can be followed word by word.
struct PassThrough final : Engine::Text::IArabicShaper {
    std::u16string Fix(std::u16string_view text, Engine::Text::ArabicShapeOptions) const override
    {
        return std::u16string(text);
    }
};

const std::string Red = "<color=#ff0000ff>";
const std::string End = "</color>";

class ArabicTextTest : public UITest {
protected:
    void TearDown() override
    {
        Engine::Text::SetArabicShaper(nullptr);
        UITest::TearDown();
    }

    // A label 10 characters wide.
    ArabicText& Label(float width = 100, TextAnchor alignment = TextAnchor::UpperLeft)
    {
        auto& rt = Element("Label");
        rt.setSizeDelta({width, 200});
        label = &rt.gameObject().AddComponent<Text>();
        label->setFont(Engine::UI::Font::Find("DejaVu Sans Mono"));
        label->setFontSize(16);
        label->setAlignment(alignment);
        return rt.gameObject().AddComponent<ArabicText>();
    }

    void PassThroughShaping() { Engine::Text::SetArabicShaper(std::make_shared<PassThrough>()); }

    Text* label = nullptr;
};

} // namespace

TEST_F(ArabicTextTest, IcuShapesLettersAndReversesEachLineKeepingAtSignsAndLineOrder)
{
    // مرحبا＠بك: joined forms in display order, the fullwidth at sign in its mirrored place.
    EXPECT_EQ(Engine::Text::ArabicShaper().Fix(u"\u0645\u0631\u062D\u0628\u0627\uFF20\u0628\u0643"),
              u"\uFEDA\uFE91\uFF20\uFE8E\uFE92\uFEA3\uFEAE\uFEE3");
    struct Case {
        std::u16string logical, display;
    };
    const Case cases[] = {
        {u"\u0644\u0627", u"\uFEFB"},                                   // lam-alef is one ligature
        {u"\u0628\u064E\u0643", u"\uFEDA\uFE91"},                       // vowel marks are dropped
        {u"\u0628\u0643 123", u"123 \uFEDA\uFE91"},                     // Western digits stay, in order
        {u"\u0628\u0643\n\u0644\u0627", u"\uFEDA\uFE91\n\uFEFB"},       // lines stay in order
        {u"\n\n", u"\n\n"},
        {u"abc def", u"abc def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::Text::ArabicShaper().Fix(c.logical), c.display) << Engine::Text::ToUtf8(c.logical);
    Engine::Text::ArabicShapeOptions keepAll{true, true};
    EXPECT_EQ(Engine::Text::ArabicShaper().Fix(u"\u0628\u064E 1", keepAll), u"\u0661 \uFE76\uFE8F");
}

TEST(Utf16Test, ConversionsCountUnitsAndReplaceWhatIsIllFormed)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a|b", u"a|b"},
        {"\xD8\xA8\xEF\xBC\xA0", u"\u0628\uFF20"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"}, // one character, two units
        {"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::Text::ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Engine::Text::ToUtf8(c.utf16), c.utf8);
    }
    EXPECT_EQ(Engine::Text::ToUtf16("a\xFF\xC3"), u"a\uFFFD\uFFFD");
    EXPECT_EQ(Engine::Text::ToUtf8(u"\xD83Dx\xDE00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST_F(ArabicTextTest, BracketsGoAndLinesThatFitAreOnlyShaped)
{
    auto& arabic = Label(1000);
    const std::string logical = "(\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7) [\xD8\xA8\xD9\x83]\n\xEF\xBC\x88\xD9\x84\xD8\xA7\xEF\xBC\x89";
    arabic.SetText(logical);
    EXPECT_EQ(arabic.originalText, logical);
    const std::string expected = Shape("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\n\xD9\x84\xD8\xA7");
    EXPECT_EQ(arabic.fixText, expected);
    EXPECT_EQ(label->text(), expected);
}

TEST_F(ArabicTextTest, WrapsFromTheRightEndSoTheFirstLineHoldsTheFirstWordsRead)
{
    PassThroughShaping();
    auto& arabic = Label(100);
    arabic.SetText("aa0 aa1 aa2 aa3 aa4\nfits");
    EXPECT_EQ(label->text(), "aa3 aa4\naa1 aa2\naa0\nfits");

    // A word wider than the label leaves its line unwrapped.
    arabic.SetText("aa0 aa1 aa2 wordwiderthanten");
    EXPECT_EQ(label->text(), "aa0 aa1 aa2 wordwiderthanten");
}

TEST_F(ArabicTextTest, ColourSpansSurviveTheWrap)
{
    PassThroughShaping();
    auto& arabic = Label(100);
    struct Case {
        std::string line, shown;
    };
    const Case cases[] = {
        // Fits only without its tags: measured without them, one line with them.
        {"aaa " + Red + "bbb" + End, "aaa " + Red + "bbb" + End},
        // A span broken by the wrap is coloured on both lines.
        {"aaa " + Red + "bbb ccc" + End + " ddd", Red + " ccc" + End + " ddd\naaa " + Red + "bbb" + End},
        // A closing tag without its opening one, or a "|" of the text's own: unwrapped, as written.
        {"aaa bbb" + End + " ccc ddd eee", "aaa bbb" + End + " ccc ddd eee"},
        {"aaa|bbb ccc ddd eee", "aaa|bbb ccc ddd eee"},
        {"a|b " + Red + "ccc" + End + " ddd eee", "a|b " + Red + "ccc" + End + " ddd eee"},
    };
    for (const auto& c : cases) {
        arabic.SetText(c.line);
        EXPECT_EQ(label->text(), c.shown) << c.line;
    }
}

TEST_F(ArabicTextTest, SpecialCharactersKeepTheColouredWordColouredAcrossTheReversal)
{
    auto& arabic = Label(1000);
    const std::string a = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", b = "\xD8\xA8\xD9\x83", c = "\xD9\x84\xD8\xA7";
    arabic.SetText(a + " " + Red + b + End + " " + c, true, false);
    EXPECT_EQ(label->text(), Shape(c) + " " + Red + Shape(b) + End + " " + Shape(a));
    EXPECT_TRUE(arabic.IsSpecialCharacter);

    // Two spans, and a line without colour tags shaped as a whole, tags and all.
    arabic.SetText(a + Red + b + End + c + Red + a + End + b + "\n<b>" + c + "</b>", true, false);
    EXPECT_EQ(label->text(), Shape(b) + Red + Shape(a) + End + Shape(c) + Red + Shape(b) + End + Shape(a) + "\n" +
                                 Shape("<b>" + c + "</b>"));
}

TEST_F(ArabicTextTest, RightAlignmentOnRequestAndTheAuthoredAlignmentBack)
{
    struct Case {
        TextAnchor authored, right;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, TextAnchor::UpperRight},   {TextAnchor::UpperCenter, TextAnchor::UpperRight},
        {TextAnchor::MiddleLeft, TextAnchor::MiddleRight}, {TextAnchor::MiddleCenter, TextAnchor::MiddleRight},
        {TextAnchor::LowerLeft, TextAnchor::LowerRight},   {TextAnchor::LowerCenter, TextAnchor::LowerRight},
        {TextAnchor::LowerRight, TextAnchor::LowerRight},
    };
    for (const auto& c : cases) {
        auto& arabic = Label(100, c.authored);
        arabic.SetText("x", false, false);
        EXPECT_EQ(label->alignment(), c.authored) << "not forced: unchanged";
        arabic.SetText("x", false, true);
        EXPECT_EQ(label->alignment(), c.right);
        arabic.Refresh(false);
        EXPECT_EQ(label->alignment(), c.authored);
    }
}

TEST_F(ArabicTextTest, InputFieldPreviewIsShapedOnlyInArabic)
{
    auto makeField = [](int language) {
        Zarn::PlayerPrefsUtils::SetInt("ELangType", language);
        auto& object = SceneObject::Create("Field");
        object.SetActive(false); // wakes once its fields are set, as a template would
        auto& field = object.AddComponent<Engine::UI::InputField>();
        field.textComponent = &SceneObject::Create("Typed", &object).AddComponent<Text>();
        field.placeholder = &SceneObject::Create("Hint", &object).AddComponent<Text>();
        auto& preview = SceneObject::Create("Preview", &object).AddComponent<Text>();
        preview.setText("authored");
        auto& input = object.AddComponent<ArabicInputText>();
        input.textArabicPreview = &preview;
        input.IsForceRight = true;
        object.SetActive(true);
        return std::pair{&field, &preview};
    };

    auto [plain, plainPreview] = makeField(2);
    EXPECT_FALSE(plainPreview->gameObject().activeSelf());
    plain->setText("\xD8\xA8\xD9\x83");
    EXPECT_EQ(plainPreview->text(), "authored");

    auto [field, preview] = makeField(7);
    EXPECT_TRUE(preview->gameObject().activeSelf());
    EXPECT_EQ(preview->text(), "authored") << "as authored until the value first changes";
    EXPECT_EQ(field->textComponent->color().a, 0);
    EXPECT_EQ(preview->alignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(static_cast<Text*>(field->placeholder.get())->alignment(), TextAnchor::MiddleRight);
    field->setText("\xD8\xA8\xD9\x83");
    EXPECT_EQ(preview->text(), Shape("\xD8\xA8\xD9\x83"));
    EXPECT_EQ(field->textComponent->text(), "\xD8\xA8\xD9\x83") << "the typed text stays in logical order";

    // The field outlives the component: its listener goes with the component.
    SceneObject::DestroyImmediate(&*field->gameObject().GetComponent<ArabicInputText>());
    field->setText("x");
    EXPECT_EQ(preview->text(), Shape("\xD8\xA8\xD9\x83"));
}
