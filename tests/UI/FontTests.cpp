// Glyph advances measured from the DejaVu fonts with FreeType.
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Text.h"
#include "UITestSupport.h"

using namespace UITests;
using namespace Engine::UI;

TEST(FontTest, MonospacedFaceAdvancesEveryCharacterAlikeAndSizesScale)
{
    auto mono = Font::Find("DejaVu Sans Mono");
    ASSERT_TRUE(mono);
    CharacterInfo info;
    // The last two are the lam-alef ligature and an Arabic letter: a ligature of two letters still
    // takes one cell.
    for (char32_t c : {U'a', U'W', U' ', U'|', U'<', U'\uFEFB', U'\u0628'}) {
        ASSERT_TRUE(mono->GetCharacterInfo(c, info, 16));
        EXPECT_EQ(info.advance, 10) << static_cast<uint32_t>(c);
    }
    // Advances are whole pixels worked out at the requested size: scaling the rounded 10 by 20/16
    // would give 12.5, while the face's own 0.602 em gives 12.04, so 12.
    EXPECT_EQ(mono->Advance(U'a', 20), 12);
    EXPECT_EQ(mono->Advance(U'\uFF20', 16), 10) << "a character without a glyph advances as the missing-glyph box";
    EXPECT_FALSE(mono->GetCharacterInfo(U'a', info, 0));
    EXPECT_EQ(Font::Find("DejaVu Sans Mono"), mono) << "one font per family";
}

TEST(FontTest, AFreshEngineOpensItsFontsAfresh)
{
    auto before = Font::Find("DejaVu Sans Mono");
    ASSERT_TRUE(before);
    Engine::Services::Restart();
    auto after = Font::Find("DejaVu Sans Mono");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    // The old font is measured after the restart, so a font that is still held must stay usable.
    EXPECT_EQ(after->Advance(U'a', 16), before->Advance(U'a', 16));
    EXPECT_EQ(Font::Find("DejaVu Sans Mono"), after);
}

TEST(FontTest, ProportionalFaceAndWeights)
{
    auto sans = Font::Default();
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->name(), "DejaVu Sans");
    EXPECT_GT(sans->Advance(U'W', 16), sans->Advance(U'i', 16));
    EXPECT_GT(sans->Advance(U'a', 16, FontStyle::Bold), sans->Advance(U'a', 16));
    EXPECT_EQ(sans->Advance(U'a', 16, FontStyle::Italic), sans->Advance(U'a', 16));

    Engine::LogCapture log;
    EXPECT_FALSE(Font::Find("No Such Family"));
    EXPECT_FALSE(Font::Find("../etc"));
    // One error for each failed lookup: the unknown name and the one shaped like a path.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 2u);
}

TEST_F(UITest, TextPreferredWidthSumsTheAdvancesOfItsCharacters)
{
    auto& text = SceneObject::Create("Label").AddComponent<Text>();
    text.setFont(Font::Find("DejaVu Sans Mono"));
    text.setFontSize(16);
    text.setText("ab \xD8\xA8<color>");   // 11 characters, one of them two bytes long
    // The tag counts as seven ordinary characters beside a, b, the space and the letter: 11 x 10 =
    // 110. Counting bytes would give 120.
    EXPECT_EQ(text.preferredWidth(), 110);
}
