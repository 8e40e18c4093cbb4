// Cameras and the camera stack: which camera is the main one, the pipeline's order of drawing,
// and CameraManger keeping [UI camera, top camera] on whatever main camera the scene has, with
// the top camera following the main camera on demand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "App/Component/CameraManger.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Canvas.h"
#include "MediaFixture.h"

using namespace MediaTests;
using Engine::Camera;
using Engine::CameraRenderType;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

Camera& NewCamera(const char* name, const char* tag = "Untagged", SceneObject* parent = nullptr)
{
    auto& o = SceneObject::Create(name, parent);
    o.tag = tag;
    return o.AddComponent<Camera>();
}

void ExpectNear(Vector3 a, Vector3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

class CameraStackTest : public MediaTest {
protected:
    // The authored scene: a UI canvas drawn by its camera (authored as a base camera), and the
    // camera manager whose object carries the top camera on an active child, after an
    // inactive one.
    void SetUp() override
    {
        MediaTest::SetUp();
        ui = &NewCamera("UICamera");
        auto& canvasObject = SceneObject::Create("UICanvas");
        auto& canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
        canvas.renderMode = Engine::UI::RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = ui;

        auto& holder = SceneObject::Create("CameraManger");
        holder.SetActive(false);
        NewCamera("Hidden", "Untagged", &holder).gameObject().SetActive(false);
        top = &NewCamera("TopCamera", "Untagged", &holder);
        top->orthographicSize = 7;
        top->transform().localPosition = {1, 2, 3};
        top->transform().localRotation = Quaternion::Euler(10, 20, 0);
        manager = &holder.AddComponent<CameraManger>();
        holder.SetActive(true); // wakes
    }

    std::vector<Engine::Ref<Camera>> StackOf(Camera& c) { return c.GetCameraData().cameraStack; }

    Camera* ui = nullptr;
    Camera* top = nullptr;
    CameraManger* manager = nullptr;
};

} // namespace

TEST_F(CameraStackTest, TheMainCameraIsTheFirstEnabledActiveOneTagged)
{
    EXPECT_FALSE(Camera::main());
    auto& untagged = NewCamera("Plain");
    auto& a = NewCamera("A", "MainCamera");
    auto& b = NewCamera("B", "MainCamera");
    EXPECT_EQ(Camera::main(), &a);
    a.setEnabled(false);
    EXPECT_EQ(Camera::main(), &b);
    b.gameObject().SetActive(false);
    EXPECT_FALSE(Camera::main());
    a.setEnabled(true);
    SceneObject::DestroyImmediate(&a.gameObject());
    EXPECT_FALSE(Camera::main());
    EXPECT_EQ(Camera::allCameras().size(), 3u) << "UI, top, plain";
    (void)untagged;
}

TEST_F(CameraStackTest, TheManagerWakesWithTheUICameraAndTheFirstActiveCameraOfItsObject)
{
    EXPECT_EQ(CameraManger::I, manager);
    EXPECT_EQ(manager->TopCamera(), top);
    EXPECT_EQ(manager->UICamera(), ui);
    EXPECT_FALSE(manager->MainCamera());
    EXPECT_TRUE(manager->gameObject().keepAcrossScenes());
    Frames(1);
    EXPECT_EQ(ui->GetCameraData().renderType, CameraRenderType::Base) << "without a main camera: untouched";
}

TEST_F(CameraStackTest, AReplacedMainCameraGetsExactlyTheUIAndTopCameraOverAMaskOfLayerZero)
{
    auto& first = NewCamera("SceneCamera", "MainCamera");
    first.cullingMask = 0x7FF;
    Frames(1);
    EXPECT_EQ(manager->MainCamera(), &first);
    EXPECT_EQ(StackOf(first), (std::vector<Engine::Ref<Camera>>{ui, top}));
    EXPECT_EQ(first.cullingMask, 1);
    EXPECT_EQ(ui->GetCameraData().renderType, CameraRenderType::Overlay);
    top->GetCameraData().renderType = CameraRenderType::Overlay; // authored so
    EXPECT_EQ(Camera::DrawOrder(), (std::vector<Engine::Ref<Camera>>{&first, ui, top}));

    // The next scene's camera takes over; the old one keeps its stack.
    first.gameObject().tag = "Untagged";
    auto& second = NewCamera("NextSceneCamera", "MainCamera");
    second.cullingMask = -1;
    second.GetCameraData().cameraStack = {&first};
    Frames(1);
    EXPECT_EQ(manager->MainCamera(), &second);
    EXPECT_EQ(StackOf(second), (std::vector<Engine::Ref<Camera>>{ui, top}));
    EXPECT_EQ(second.cullingMask, 1);
    EXPECT_EQ(StackOf(first), (std::vector<Engine::Ref<Camera>>{ui, top}));
}

TEST_F(CameraStackTest, TheSameMainCameraIsNotRebuiltAndLosingItIsHandledByKind)
{
    auto& main = NewCamera("SceneCamera", "MainCamera");
    Frames(1);
    main.GetCameraData().cameraStack.pop_back(); // someone else's change
    main.cullingMask = 5;
    Frames(3);
    EXPECT_EQ(StackOf(main), (std::vector<Engine::Ref<Camera>>{ui}));
    EXPECT_EQ(main.cullingMask, 5);

    // Still there but no longer the main camera: the UI draws on its own.
    main.gameObject().tag = "Untagged";
    Frames(1);
    EXPECT_FALSE(manager->MainCamera());
    EXPECT_EQ(ui->GetCameraData().renderType, CameraRenderType::Base);

    // Destroyed without a successor: no change at all.
    auto& next = NewCamera("Next", "MainCamera");
    Frames(1);
    ASSERT_EQ(ui->GetCameraData().renderType, CameraRenderType::Overlay);
    SceneObject::Destroy(&next.gameObject());
    Frames(2);
    EXPECT_FALSE(manager->MainCamera());
    EXPECT_EQ(ui->GetCameraData().renderType, CameraRenderType::Overlay);
}

TEST_F(CameraStackTest, TheTopCameraFollowsOnDemandAndGoesBackToItsPoseAtWake)
{
    const Vector3 wakePosition = top->transform().position();
    const Vector3 wakeAngles = top->transform().eulerAngles();
    auto& main = NewCamera("SceneCamera", "MainCamera");
    main.transform().localPosition = {10, 0, -5};
    main.transform().localRotation = Quaternion::Euler(30, 45, 0);
    main.orthographicSize = 12;

    manager->TopCameraSyncMain(true);
    EXPECT_EQ(top->orthographicSize, 7) << "following starts at the next update";
    Frames(1);
    ExpectNear(top->transform().position(), {10, 0, -5}, "followed position");
    ExpectNear(top->transform().eulerAngles(), {30, 45, 0}, "followed angles");
    EXPECT_EQ(top->orthographicSize, 12);
    main.transform().localPosition = {-4, 1, 1};
    Frames(1);
    ExpectNear(top->transform().position(), {-4, 1, 1}, "moved with it");

    manager->TopCameraSyncMain(false);
    ExpectNear(top->transform().position(), wakePosition, "back at once");
    ExpectNear(top->transform().eulerAngles(), wakeAngles, "angles back");
    EXPECT_EQ(top->orthographicSize, 7);
    Frames(2);
    ExpectNear(top->transform().position(), wakePosition, "and stays");
}

TEST(RotationTest, EulerAnglesLookRotationAndLookAt)
{
    // Angles come back as they went in (each in [0, 360)).
    for (Vector3 angles : {Vector3{0, 0, 0}, Vector3{30, 45, 60}, Vector3{350, 10, 200}, Vector3{89, 270, 0},
                           Vector3{0, 180, 0}}) {
        Vector3 back = Quaternion::Euler(angles).eulerAngles();
        Quaternion a = Quaternion::Euler(angles), b = Quaternion::Euler(back);
        float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        EXPECT_NEAR(dot, 1, 1e-4) << angles.x << "," << angles.y << "," << angles.z;
        EXPECT_TRUE(back.x >= 0 && back.x < 360 && back.y >= 0 && back.y < 360 && back.z >= 0 && back.z < 360);
    }
    // The forward axis ends up along the direction, the up axis as near the world's up as it can.
    for (Vector3 forward : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 2, 3}, Vector3{0, 1, 0}}) {
        Quaternion q = Quaternion::LookRotation(forward);
        Vector3 f = q * Vector3::forward();
        Vector3 n = forward.normalized();
        EXPECT_NEAR(f.x, n.x, 1e-4);
        EXPECT_NEAR(f.y, n.y, 1e-4);
        EXPECT_NEAR(f.z, n.z, 1e-4);
        EXPECT_GE((q * Vector3::up()).y, -1e-4) << "never upside down";
    }
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}
