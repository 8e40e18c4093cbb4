#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/Utils/MathfUtils.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "Zarn_MainLibrary/Library/Utils/UtilsExtension.h"

using namespace Engine;
using Zarn::MathfUtils;

namespace {

struct Marker : Component {
    int id = 0;
};

struct Record {
    int64_t UID = 0;
    std::string Name = "unnamed";
    std::vector<float> Values;
    ZARN_JSON_FIELDS(Record, UID, Name, Values)
};

class SceneObjectExtensionTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Services::Restart(); }
    void TearDown() override { Engine::Services::Restart(); }
};

bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }

} // namespace

TEST_F(SceneObjectExtensionTest, VisibilityIsTheScaleAlone)
{
    SceneObject& o = SceneObject::Create("dialog");
    o.SetActive(false);
    SetVisible(o, false); // hiding an inactive object activates it
    EXPECT_TRUE(o.activeSelf());
    EXPECT_EQ(o.transform().localScale, Vector3::zero());
    EXPECT_FALSE(IsVisible(o));

    o.transform().localScale = {2, 2, 2};
    SceneObjectExtension::SetVisible(Ref<Transform>(&o.transform()), true);
    EXPECT_EQ(o.transform().localScale, Vector3::one());

    struct Case {
        Vector3 scale;
        bool visible;
    } cases[] = {{{0.000001f, 0, 0}, false}, {{0.001f, 0, 0}, true}, {{0, 0, 0}, false},
                 {{0, -0.0001f, 0}, true},   {{-1, 1, 1}, true}};
    for (const auto& c : cases) {
        o.transform().localScale = c.scale;
        EXPECT_EQ(IsVisible(o), c.visible) << c.scale.x << "," << c.scale.y;
    }
    o.SetActive(false);
    o.transform().localScale = Vector3::one();
    EXPECT_TRUE(IsVisible(o)); // the active flag is not consulted

    Ref<SceneObject> gone(&SceneObject::Create("gone"));
    SceneObject::DestroyImmediate(gone.get());
    EXPECT_THROW(SetVisible(gone, true), DestroyedObjectError);
    EXPECT_THROW(IsVisible(gone), DestroyedObjectError);
}

TEST_F(SceneObjectExtensionTest, SetLayerReachesEveryDescendantOnlyWhenAsked)
{
    SceneObject& root = SceneObject::Create("root");
    SceneObject& a = SceneObject::Create("a", &root);
    SceneObject& b = SceneObject::Create("b", &a);
    SceneObject& c = SceneObject::Create("c", &b);
    SceneObject& d = SceneObject::Create("d", &root);
    d.SetActive(false);
    SetLayer(root, 5, false);
    EXPECT_EQ((std::vector<int>{root.layer, a.layer, b.layer, c.layer, d.layer}), (std::vector<int>{5, 0, 0, 0, 0}));
    SetLayer(root, 8);
    EXPECT_EQ((std::vector<int>{root.layer, a.layer, b.layer, c.layer, d.layer}), (std::vector<int>{8, 8, 8, 8, 8}));
}

TEST_F(SceneObjectExtensionTest, NormalizeResetsWorldOrLocalPlacement)
{
    SceneObject& parent = SceneObject::Create("parent");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localRotation = Quaternion::Euler(0, 90, 0);
    parent.transform().localScale = {2, 2, 2};
    SceneObject& child = SceneObject::Create("child", &parent);
    child.transform().localPosition = {1, 2, 3};
    child.transform().localRotation = Quaternion::Euler(30, 0, 0);
    child.transform().localScale = {3, 3, 3};

    Normalize(Ref<Transform>(&child.transform()));
    EXPECT_TRUE(Near(child.transform().position(), Vector3::zero()));
    Quaternion r = child.transform().rotation();
    EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-5f);
    EXPECT_EQ(child.transform().localScale, Vector3::one());

    child.transform().localPosition = {1, 2, 3};
    NormalizeLocal(Ref<Transform>(&child.transform()));
    EXPECT_EQ(child.transform().localPosition, Vector3::zero());
    EXPECT_EQ(child.transform().localRotation, Quaternion::identity());
    EXPECT_EQ(child.transform().localScale, Vector3::one());
}

TEST_F(SceneObjectExtensionTest, GetAddComponentAddsOnceAndReplacesADestroyedOne)
{
    SceneObject& o = SceneObject::Create("o");
    Marker& first = GetAddComponent<Marker>(o);
    first.id = 1;
    EXPECT_EQ(&GetAddComponent<Marker>(o), &first);
    EXPECT_EQ(o.GetComponents<Marker>().size(), 1u);
    Runtime::I().Step();
    SceneObject::DestroyImmediate(&first);
    Marker& second = GetAddComponent<Marker>(o);
    EXPECT_EQ(second.id, 0);
    EXPECT_EQ(o.GetComponents<Marker>().size(), 1u);
}

TEST(MathfUtils, RaySphereIgnoreYAndTransformDistance)
{
    struct Case {
        Vector3 p, d, c;
        float r, expected;
    } cases[] = {
        {{0, 5, 0}, {1, 0, 0}, {0, 0, 0}, 2, 2},   // inside: distance to the exit, y ignored
        {{3, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 2, 0},  // outside, toward the centre
        {{3, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2, -1},  // outside, away from it
        {{2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 2, 4},  // on the circle
        {{0, 0, 5}, {1, 0, 0}, {0, 0, 0}, 2, 0},   // misses
        {{1, 0, 1}, {0, 9, 1}, {1, 7, 1}, 3, 3},   // direction's y ignored too
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MathfUtils::RaySphereIgnoreY(c.p, c.d, c.c, c.r), c.expected) << c.p.x << "," << c.d.x;

    Engine::Services::Restart();
    SceneObject& a = SceneObject::Create("a");
    SceneObject& b = SceneObject::Create("b");
    SceneObject& bc = SceneObject::Create("bc", &b);
    b.transform().localPosition = {1, 2, 0};
    bc.transform().localPosition = {0, 0, 2};
    EXPECT_FLOAT_EQ(MathfUtils::TransformDistance(&a.transform(), &bc.transform()), 3);
    Ref<Transform> gone(&b.transform());
    SceneObject::DestroyImmediate(&b);
    EXPECT_EQ(MathfUtils::TransformDistance(&a.transform(), gone), 0);
    EXPECT_EQ(MathfUtils::TransformDistance(nullptr, &a.transform()), 0);
    Engine::Services::Restart();
}

TEST(UtilsExtension, SetAlphaAndJson)
{
    EXPECT_EQ(SetAlpha(Color(0.2f, 0.4f, 0.6f, 1), 0.5f), Color(0.2f, 0.4f, 0.6f, 0.5f));
    Record r;
    r.UID = 1717171717171717171;
    r.Name = "\xE4\xB8\xAD";
    r.Values = {0.5f, -1};
    std::string text = UtilsExtension::ToJson(r);
    EXPECT_EQ(text, "{\"Name\":\"\xE4\xB8\xAD\",\"UID\":1717171717171717171,\"Values\":[0.5,-1.0]}");
    Record back = UtilsExtension::ToObject<Record>(text);
    EXPECT_EQ(back.UID, r.UID);
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Values, r.Values);
    EXPECT_EQ(UtilsExtension::ToObject<Record>("{}").Name, "unnamed");
    auto list = UtilsExtension::ToObject<std::vector<Record>>(R"([{"UID": 1}, {"Name": "b"}])");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].UID, 1);
    EXPECT_EQ(list[1].Name, "b");
    EXPECT_EQ(UtilsExtension::ToJson(std::vector<Record>{}), "[]");
    EXPECT_THROW(UtilsExtension::ToObject<Record>("{\"UID\": \"1\"}"), Json::JsonError);
    EXPECT_THROW(UtilsExtension::ToObject<Record>("{"), Json::JsonError);
}
