// Pointer drags of a scroll rect: following the pointer in canvas units, the movement types,
// gliding, and positions set by code.
#include <gtest/gtest.h>

#include "Engine/UI/ScrollRect.h"
#include "InputTestSupport.h"

using namespace InputTests;
using Engine::UI::RectTransform;
using Engine::UI::ScrollRect;
using Movement = ScrollRect::MovementType;

namespace {

class ScrollRectDragTest : public InputTest {
public:
    // A 400 x 400 view at the canvas's centre showing the lower part of a 400 x 1000 content
    // whose bottom edge sits on the view's bottom edge (it can go down by 600 units).
    ScrollRect& MakeList(Movement movement, bool inertia)
    {
        auto& view = SceneObject::Create("View", &canvas->gameObject());
        RectTransform::Of(view).setSizeDelta({400, 400});
        view.AddComponent<Engine::UI::Image>();
        auto& content = SceneObject::Create("Content", &view);
        auto& rt = RectTransform::Of(content);
        rt.setPivot({0.5f, 0});
        rt.setAnchorMin({0.5f, 0});
        rt.setAnchorMax({0.5f, 0});
        rt.setSizeDelta({400, 1000});
        auto& scroll = view.AddComponent<ScrollRect>();
        scroll.content = &rt;
        scroll.horizontal = false;
        scroll.movementType = movement;
        scroll.inertia = inertia;
        return scroll;
    }
    static float Y(const ScrollRect& s) { return s.content->anchoredPosition().y; }
    // A press at the view's centre and a drag of dy pixels after the drag began.
    static void DragBy(float dy)
    {
        Stroke({540, 960}, {{540, 950}, {540, 950 + dy}}, false);
    }
};

} // namespace

TEST_F(ScrollRectDragTest, ContentFollowsThePointerInCanvasUnitsOnTheAxesThatScroll)
{
    canvas->setScaleFactor(2);
    canvas->UpdateCanvas();
    auto& scroll = MakeList(Movement::Unrestricted, false);
    DragBy(-100); // 100 px down: 50 canvas units
    EXPECT_FLOAT_EQ(Y(scroll), -50);
    InputSimulator::TouchMove(0, {640, 950}); // sideways, at the height the drag began
    Frame();
    EXPECT_FLOAT_EQ(scroll.content->anchoredPosition().x, 0) << "not horizontal";
    EXPECT_FLOAT_EQ(Y(scroll), 0);
    InputSimulator::TouchUp(0);
    Frame(5);
    EXPECT_FLOAT_EQ(Y(scroll), 0) << "no glide without inertia";
}

TEST_F(ScrollRectDragTest, MovementTypesAtTheEdges)
{
    struct Case {
        Movement movement;
        float dragTo, during, after;
    };
    // Pulled 100 past the lower edge (content up by 100), and 100 inside it (down by 100).
    const Case cases[] = {
        {Movement::Unrestricted, 100, 100, 100},
        {Movement::Clamped, 100, 0, 0},
        {Movement::Clamped, -100, -100, -100},
    };
    for (const auto& c : cases) {
        auto& scroll = MakeList(c.movement, false);
        DragBy(c.dragTo);
        EXPECT_FLOAT_EQ(Y(scroll), c.during);
        InputSimulator::TouchUp(0);
        Frame(20);
        EXPECT_FLOAT_EQ(Y(scroll), c.after);
        SceneObject::DestroyImmediate(&scroll.gameObject());
    }

    // Elastic: a pull past the edge goes less far, and springs back after the release.
    auto& scroll = MakeList(Movement::Elastic, false);
    DragBy(100);
    EXPECT_GT(Y(scroll), 0);
    EXPECT_LT(Y(scroll), 100);
    InputSimulator::TouchUp(0);
    Frame(30);
    EXPECT_NEAR(Y(scroll), 0, 0.5);
}

TEST_F(ScrollRectDragTest, InertiaGlidesAfterTheReleaseAndStops)
{
    auto& scroll = MakeList(Movement::Unrestricted, true);
    DragBy(-100);
    InputSimulator::TouchMove(0, {540, 750});
    InputSimulator::TouchUp(0);
    Frame();
    float released = Y(scroll);
    Frame();
    EXPECT_LT(Y(scroll), released) << "it goes on down";
    Frame(200);
    float settled = Y(scroll);
    Frame(5);
    EXPECT_EQ(Y(scroll), settled);
    EXPECT_EQ(scroll.velocity(), Vector2(0, 0));
}

TEST_F(ScrollRectDragTest, PositionSetByCodeStaysWherePut)
{
    auto& scroll = MakeList(Movement::Elastic, true);
    scroll.content->setAnchoredPosition({0, 300}); // past the edge
    Frame(10);
    EXPECT_FLOAT_EQ(Y(scroll), 300);
}
