// 2D colliders: the polygon's point test in its object's space, and presses through the cameras.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Input/CameraPoints.h"
#include "Engine/Input/Collider2D.h"
#include "Engine/Render/Camera.h"
#include "InputTestSupport.h"

using namespace InputTests;
using Engine::Quaternion;
using Engine::Vector3;
using Engine::Input::PolygonCollider2D;
using Strings = std::vector<std::string>;

namespace {

class ColliderTest : public InputTest {
public:
    // A collider of the outline, on an object at the position, that notes the presses it gets.
    PolygonCollider2D& Collider(const std::string& name, Vector3 at, std::vector<Vector2> outline)
    {
        struct Pressed : Engine::Component, Engine::Input::IColliderPressHandler {
            std::vector<std::string>* log = nullptr;
            void OnMouseDown() override { log->push_back(gameObject().name()); }
        };
        auto& object = SceneObject::Create(name);
        object.transform().localPosition = at;
        auto& c = object.AddComponent<PolygonCollider2D>();
        c.points = std::move(outline);
        object.AddComponent<Pressed>().log = &log;
        return c;
    }
    static std::vector<Vector2> Square(float half) { return {{-half, -half}, {half, -half}, {half, half}, {-half, half}}; }
};

} // namespace

TEST_F(ColliderTest, PolygonTestsPointsInItsObjectsSpace)
{
    // An L: the square 0..2 without its upper-right quarter.
    auto& l = Collider("L", {}, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    struct Case {
        Vector2 at;
        bool inside;
    };
    const Case plain[] = {{{0.5f, 0.5f}, true}, {{1.5f, 0.5f}, true}, {{0.5f, 1.5f}, true}, {{1.5f, 1.5f}, false},
                          {{1, 1.5f}, true} /* on an edge */, {{2, 0}, true} /* a corner */, {{-0.1f, 0.5f}, false}};
    for (const auto& c : plain)
        EXPECT_EQ(l.OverlapPoint(c.at), c.inside) << c.at.x << ", " << c.at.y;

    // Moved by the offset and the object's placement: at (10, 0), turned a quarter to the
    // left, twice as large.
    l.offset = {0, 0};
    auto& t = l.transform();
    t.localPosition = {10, 0, 0};
    t.localRotation = Quaternion::Euler(0, 0, 90);
    t.localScale = {2, 2, 1};
    EXPECT_TRUE(l.OverlapPoint({9, 1}));   // local (0.5, 0.5)
    EXPECT_FALSE(l.OverlapPoint({7, 3}));  // local (1.5, 1.5)
    EXPECT_TRUE(l.OverlapPoint({9, 3}));   // local (1.5, 0.5)
    l.offset = {-1, 0};
    EXPECT_FALSE(l.OverlapPoint({9, 3}));  // now local (2.5, 0.5)

    EXPECT_FALSE(Collider("Line", {}, {{0, 0}, {1, 1}}).OverlapPoint({0, 0})) << "fewer than three points: no area";
}

TEST_F(ColliderTest, PressesGoToTheNearestColliderUnderThemThroughTheCameras)
{
    Collider("Far", {500, 500, 5}, Square(100));
    Collider("Near", {500, 500, 1}, Square(50));
    Collider("Aside", {100, 100, 0}, Square(50));
    Tap({510, 510});   // no camera: screen points are world points
    Tap({590, 500});   // only the far one there
    InputSimulator::MouseMove({100, 100});
    InputSimulator::MouseDown(0);
    Frame();
    InputSimulator::MouseUp(0);
    InputSimulator::MouseDown(1); // only the primary button presses
    Frame();
    Tap({300, 300});
    EXPECT_EQ(log, (Strings{"Near", "Far", "Aside"}));
}

TEST_F(ColliderTest, CamerasMapTheScreenAndSeeOnlyTheirLayers)
{
    // An orthographic camera at (10, 0) seeing 5 up and down: the screen's centre is (10, 0)
    // and its upper-right corner (10 + 5 * 1080 / 1920, 5).
    auto& cameraObject = SceneObject::Create("Camera");
    cameraObject.transform().localPosition = {10, 0, -10};
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    Vector3 corner = Engine::Input::ScreenToWorldPoint(camera, {1080, 1920, 10});
    EXPECT_NEAR(corner.x, 10 + 5 * 1080.0f / 1920, 1e-4);
    EXPECT_NEAR(corner.y, 5, 1e-4);
    EXPECT_NEAR(corner.z, 0, 1e-4);
    Vector3 viewport = Engine::Input::ScreenToViewportPoint(camera, {270, 1440, 0});
    EXPECT_EQ(viewport, Vector3(0.25f, 0.75f, 0));

    auto& centre = Collider("Centre", {10, 0, 0}, Square(1));
    Tap({540, 960});
    centre.gameObject().layer = 3;
    camera.cullingMask = ~(1 << 3);
    Tap({540, 960});
    EXPECT_EQ(log, (Strings{"Centre"})) << "its layer is not in the camera's mask";

    // A second camera of higher depth that sees the layer is asked first.
    auto& other = SceneObject::Create("Other").AddComponent<Engine::Camera>();
    other.depth = 1;
    other.cullingMask = 1 << 3;
    other.transform().localPosition = {10, 0, -10};
    Tap({540, 960});
    EXPECT_EQ(log, (Strings{"Centre", "Centre"}));
}
