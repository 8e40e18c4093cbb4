// The layout and list widgets: the circle layout, the scroll view's selection and cells, the
// sprite index and the effect sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "App/Component/CScrollView.h"
#include "App/Component/CScrollViewCell.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Renderer.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Layout.h"
#include "UITestSupport.h"
#include "Zarn_MainLibrary/Library/UIExtend/ImageSpriteIndex.h"
#include "Zarn_MainLibrary/Library/UIExtend/UICircleLayoutGroup.h"
#include "Zarn_MainLibrary/Library/UIExtend/UIEffectSort.h"

using namespace UITests;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::UI::TextAnchor;

namespace {

// Puts the layout and list widgets on scene objects, drives them by direct calls or by stepping
// frames, and checks the resulting positions, drawing order, sprites and callbacks. Time moves
// only through Frames, at 0.125 s a frame, so a scroll can be checked part of the way. Layout is
// rebuilt on demand and needs no frame, while the effect sorting first runs when its component
// starts. Scroll view cells share state across the class, which is reset after a test, before the
// scene goes.
class WidgetTest : public UITest {
protected:
    void TearDown() override
    {
        Zarn::CScrollViewCell::ResetForTests();
        UITest::TearDown();
    }
};

// Takes unit quaternions, whose dot product is 1 or -1 when they stand for the same turn. The
// tolerance lets through a difference of about half a degree.
void ExpectTurn(const Quaternion& q, float degrees)
{
    Quaternion e = Quaternion::Euler(0, 0, degrees);
    // q and -q are the same turn.
    float dot = q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w;
    EXPECT_NEAR(std::abs(dot), 1, 1e-5) << degrees;
}

// A cell template with an animator of one state "scroll".
const char* CellTemplate = R"({"name": "Cell", "components": [
    {"type": "RectTransform"}, {"type": "Animator", "fields": {"layers": [["idle"], ["scroll"]]}},
    {"type": "CScrollViewCell", "fields": {"animator": {"$ref": ""}}}]})";

} // namespace

TEST_F(WidgetTest, CircleLayoutPlacesAndTurnsItsChildren)
{
    struct Case {
        TextAnchor alignment;
        // A fraction of a full circle: 0.25 puts the first child at 90 degrees.
        float startAxis;
        int children;
        std::vector<float> angles, turns;
    };
    // Angle 0 is the top and angles grow counterclockwise, so 90 is the left side. Four children
    // stand 45 degrees apart; centred, they start at -67.5 to lie evenly around the top. A child's
    // turn is its index times 45 minus the first angle: the last centred child gets 3 * 45 + 67.5
    // = 202.5.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 4, {0, 45, 90, 135}, {0, 45, 90, 135}},
        {TextAnchor::MiddleCenter, 0, 4, {-67.5f, -22.5f, 22.5f, 67.5f}, {67.5f, 112.5f, 157.5f, 202.5f}},
        {TextAnchor::MiddleLeft, 0, 1, {0}, {0}},
        {TextAnchor::UpperLeft, 0.25f, 1, {90}, {-90}},
        {TextAnchor::UpperLeft, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        auto& group = Element("Circle");
        auto& layout = group.gameObject().AddComponent<UICircleLayoutGroup>();
        layout.childAlignment = c.alignment;
        layout.m_StartAxis = c.startAxis;
        std::vector<RectTransform*> children;
        for (int i = 0; i < c.children; ++i) {
            auto& child = Element("Child", &group.gameObject());
            // Anchors unlike the expected centre, so the checks below show that the layout sets
            // them itself.
            child.setAnchorMin({0, 0});
            child.setAnchorMax({0, 1});
            children.push_back(&child);
        }
        // An inactive child must take no place on the circle; counted, it would shift the centred
        // case.
        Element("Hidden", &group.gameObject()).gameObject().SetActive(false);
        Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        for (int i = 0; i < c.children; ++i) {
            SCOPED_TRACE(i);
            float a = c.angles[i] * std::numbers::pi_v<float> / 180;
            // 165 is the radius. The minus sign on x makes positive angles go left.
            EXPECT_NEAR(children[i]->anchoredPosition().x, -165 * std::sin(a), 1e-3);
            EXPECT_NEAR(children[i]->anchoredPosition().y, 165 * std::cos(a), 1e-3);
            EXPECT_EQ(children[i]->anchorMin(), (Vector2{0.5f, 0.5f}));
            EXPECT_EQ(children[i]->anchorMax(), (Vector2{0.5f, 0.5f}));
            ExpectTurn(children[i]->localRotation, c.turns[i]);
        }
        SceneObject::DestroyImmediate(&group.gameObject());
    }
    // Without turning, the children keep their rotation.
    auto& group = Element("Circle");
    group.gameObject().AddComponent<UICircleLayoutGroup>().m_RotateChild = false;
    auto& child = Element("Child", &group.gameObject());
    // The first child can have a turn of 0 even with turning on, so a second one is needed to show
    // that it is off.
    Element("Second", &group.gameObject());
    Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    ExpectTurn(child.localRotation, 0);
    ExpectTurn(RectTransform::Find(*group.gameObject().FindChild("Second"))->localRotation, 0);
}

TEST_F(WidgetTest, ScrollViewSelectsOnceAndScrollsToTheItem)
{
    auto& object = SceneObject::Create("List");
    auto& scroller = object.AddComponent<Engine::UI::Scroller>();
    auto& view = object.AddComponent<Zarn::CScrollView>();
    view.SetScroller(&scroller);
    view.SetCellPrefab(Engine::ObjectTemplate::Parse("Cell", CellTemplate).value());
    std::vector<std::pair<int, int>> selected;
    std::vector<std::pair<int, int>> filled;
    view.OnSelected = [&](int index, int item) {
        // Pins the order inside SelectCell: the callback runs first, then the scroll begins.
        EXPECT_FALSE(scroller.scrolling()) << "reported before the scroll starts";
        selected.emplace_back(index, item);
    };
    view.OnUpdateCell = [&](int index, int item, Engine::Ref<SceneObject> cell) {
        // A cell is already named after its item when the callback gets it.
        EXPECT_EQ(cell->name(), std::to_string(item));
        filled.emplace_back(index, item);
    };

    // On an empty list a selection the scroller reports is stored but not reported.
    view.UpdateData({});
    // Sets a count on the scroller behind the view's back, so that it can reach index 1 while the
    // view has no item to report.
    scroller.SetTotalCount(3);
    scroller.SetPosition(1);
    EXPECT_EQ(view.SelectedIndex, 1);
    EXPECT_TRUE(selected.empty());

    view.UpdateData({10, 20, 30, 40, 50});
    EXPECT_EQ(scroller.totalCount(), 5);
    // The position is still 1 from before, which brings the first four items into view; item 50 is
    // not filled yet.
    EXPECT_EQ(filled, (std::vector<std::pair<int, int>>{{0, 10}, {1, 20}, {2, 30}, {3, 40}}));
    // The valid indexes are 0 to 4, and 1 is still selected from the empty list, since UpdateData
    // keeps the selection.
    for (int index : {-1, 5, 1})
        view.SelectCell(index);
    EXPECT_TRUE(selected.empty()) << "out of range, or already selected";
    EXPECT_FALSE(scroller.scrolling());

    view.SelectCell(3);
    // Reported within the call itself, before a frame has run.
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{3, 40}}));
    EXPECT_EQ(view.SelectedIndex, 3);
    EXPECT_EQ(scroller.selectedIndex(), 3) << "the scroller's own report of it fires nothing";
    Frames(1);
    // The scroll covers two items in 0.35 s. After one frame t is 0.125 / 0.35 = 0.357, the eased
    // share is 1 - 0.643^3 = 0.734, and the position is about 2.47.
    EXPECT_NEAR(scroller.position(), 1 + 2 * Engine::Evaluate(Engine::Ease::OutCubic, 0.125f / 0.35f), 1e-4);
    // Four frames make 0.5 s, past the end of the scroll, so the position is exactly 3 and
    // arriving there reports nothing more.
    Frames(3);
    EXPECT_EQ(scroller.position(), 3);
    EXPECT_FALSE(scroller.scrolling());
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(filled.back(), (std::pair<int, int>{4, 50})) << "cells follow the position";
}

TEST_F(WidgetTest, CellsPoseAtTheirPlaceAndOnlyFilledCellsChangeTheirDrawingOrder)
{
    auto& list = SceneObject::Create("List");
    auto tmpl = Engine::ObjectTemplate::Parse("Cell", CellTemplate).value();
    std::vector<Zarn::CScrollViewCell*> cells;
    // The cells become children in order, so they start at sibling indexes 0, 1 and 2. A higher
    // index is drawn later, over the others.
    for (int i = 0; i < 3; ++i)
        cells.push_back(&*Engine::Instantiate(*tmpl, &list).GetComponent<Zarn::CScrollViewCell>());
    auto animatorOf = [](Zarn::CScrollViewCell* c) { return c->gameObject().GetComponent<Engine::Animator>(); };
    const int scroll = Engine::Animator::StringToHash("scroll");

    cells[0]->UpdatePosition(0.5f);
    // The position is used as the normalized time of "scroll", which the template puts on layer 1.
    // With speed 0 the animator holds that pose instead of playing on.
    EXPECT_EQ(animatorOf(cells[0])->playCalls().back(), (Engine::Animator::PlayCall{scroll, 1, 0.5f}));
    EXPECT_EQ(animatorOf(cells[0])->speed, 0);
    EXPECT_EQ(cells[0]->transform().GetSiblingIndex(), 0) << "without content it keeps its place";

    // Gives the cell content, after which the same position does move it among its siblings.
    cells[0]->UpdateContent(7);
    EXPECT_EQ(cells[0]->gameObject().name(), "7");
    cells[0]->UpdatePosition(0.5f); // sin(1.57) * 100 = 99: over the others
    EXPECT_EQ(cells[0]->transform().GetSiblingIndex(), 2);
    cells[1]->UpdateContent(8);
    cells[1]->UpdatePosition(0.1f); // 30 < 99: under the others
    EXPECT_EQ(cells[1]->transform().GetSiblingIndex(), 0);
    cells[2]->UpdateContent(9);
    // 58 is more than the 30 placed just before but less than the first cell's 99, and the cell
    // still goes to the end: it need not beat all the others.
    cells[2]->UpdatePosition(0.2f); // 58 > 30: over the others
    EXPECT_EQ(cells[2]->transform().GetSiblingIndex(), 2);

    // A cell enabled again poses at its last place.
    cells[1]->gameObject().SetActive(false);
    // Enabling plays the pose again without a new UpdatePosition, so the cell has to remember 0.1
    // while it is inactive.
    cells[1]->gameObject().SetActive(true);
    EXPECT_EQ(animatorOf(cells[1])->playCalls().back().normalizedTime, 0.1f);
}

TEST_F(WidgetTest, SpriteIndexShowsOneIndexOnEveryImage)
{
    auto& holder = SceneObject::Create("Logos");
    auto& index = holder.AddComponent<ImageSpriteIndex>();
    auto& a = SceneObject::Create("A", &holder).AddComponent<Engine::UI::Image>();
    auto& b = SceneObject::Create("B", &holder).AddComponent<Engine::UI::Image>();
    auto zh = Engine::UI::Sprite::Create("zh", 300, 100), en = Engine::UI::Sprite::Create("en", 400, 120);
    // An entry pairs an image with its own sprites, and one index picks the same slot in both
    // entries. The second image has no sprite in slot 1.
    index.ImageList = {{&a, {zh, en}}, {&b, {zh, nullptr}}};
    index.IsSetNativeSize = true;

    index.SetIndex(1);
    EXPECT_EQ(index.Index, 1);
    EXPECT_EQ(a.sprite(), en);
    EXPECT_TRUE(a.enabled());
    // The size comes from the sprite, because IsSetNativeSize is on.
    EXPECT_EQ(a.rectTransform().rect().size(), (Vector2{400, 120}));
    EXPECT_FALSE(b.enabled()) << "a missing sprite hides the image";
    index.SetIndex(0);
    // An image hidden for lack of a sprite comes back once the index gives it one.
    EXPECT_TRUE(b.enabled());
    EXPECT_EQ(b.sprite(), zh);

    // With two sprites per image the valid indexes are 0 and 1. The range is checked before
    // anything is written, so Index and the sprites stay as SetIndex(0) left them.
    EXPECT_THROW(index.SetIndex(2), std::out_of_range);
    EXPECT_THROW(index.SetIndex(-1), std::out_of_range);
    EXPECT_EQ(index.Index, 0);
    EXPECT_EQ(a.sprite(), zh) << "a refused index changes nothing";
}

TEST_F(WidgetTest, EffectSortLiftsRenderersOverTheirCanvasOrKeepsAFixedOrder)
{
    auto& canvasObject = SceneObject::Create("Canvas");
    auto& canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
    canvas.sortingOrder = 5;
    auto& effect = SceneObject::Create("Effect", &canvasObject);
    auto& top = effect.AddComponent<Engine::Renderer>();
    auto& child = SceneObject::Create("Sparks", &effect).AddComponent<Engine::Renderer>();
    auto& off = SceneObject::Create("Off", &effect).AddComponent<Engine::Renderer>();
    // Switched off before the sorting first runs, so it keeps its order of 0.
    off.gameObject().SetActive(false);
    auto& sort = effect.AddComponent<UIEffectSort>();
    Frames(1); // it sorts when it starts
    // The automatic order is one above the canvas: 5 + 1 = 6.
    EXPECT_EQ(sort.Order, 6);
    EXPECT_EQ(top.sortingOrder, 6);
    EXPECT_EQ(child.sortingOrder, 6);
    EXPECT_EQ(off.sortingOrder, 0) << "inactive renderers are left alone";

    // Setting an order by hand applies it at once and ends the automatic mode.
    sort.SetOrder(2);
    EXPECT_FALSE(sort.IsAutoOrder);
    EXPECT_EQ(child.sortingOrder, 2);
    // In automatic mode this would give 10; the fixed 2 must survive another sort.
    canvas.sortingOrder = 9;
    sort.sort();
    EXPECT_EQ(child.sortingOrder, 2);
}
