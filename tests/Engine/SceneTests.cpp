#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Engine/Runtime.h"
#include "Engine/SceneObject.h"
#include "Engine/Time.h"

using namespace Engine;

namespace {

std::vector<std::string> g_calls;

struct Recorder : Component {
    std::string tag = "r";
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
    void OnApplicationFocus(bool f) override { g_calls.push_back(tag + (f ? ".Focus(True)" : ".Focus(False)")); }
    void OnApplicationPause(bool p) override { g_calls.push_back(tag + (p ? ".Pause(True)" : ".Pause(False)")); }
    void OnApplicationQuit() override { g_calls.push_back(tag + ".Quit"); }
};

struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom in update"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::SetClock(std::make_shared<FixedStepClock>(0.25));
        Runtime::I().ResetForTests();
        g_calls.clear();
    }
    void TearDown() override { Runtime::I().ResetForTests(); }
};

} // namespace

TEST_F(SceneTest, LifecycleOrderAcrossFramesAndDestroy)
{
    auto& go = SceneObject::Create("A");
    auto& r = go.AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();

    Runtime::I().Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    g_calls.clear();

    Ref<Recorder> handle(r);
    Ref<SceneObject> obj(go);
    SceneObject::Destroy(&go);
    EXPECT_TRUE(handle) << "destroy is deferred to the end of the frame";
    Runtime::I().Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(obj == nullptr);
    EXPECT_THROW(handle->tag, DestroyedObjectError);
}

TEST_F(SceneTest, InactiveObjectsDeferAwakeAndSkipUpdates)
{
    auto& parent = SceneObject::Create("P");
    parent.SetActive(false);
    auto& child = SceneObject::Create("C", &parent);
    child.AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(SceneObject::Find("C"));
    Runtime::I().Step();
    EXPECT_TRUE(g_calls.empty());

    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    EXPECT_EQ(SceneObject::Find("C").get(), &child);
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(SceneTest, ExceptionInOneComponentIsLoggedAndFrameGoesOn)
{
    LogCapture log;
    auto& go = SceneObject::Create("A");
    go.AddComponent<Thrower>();
    go.AddComponent<Recorder>();
    Runtime::I().Step();
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains("boom in update"));
    EXPECT_EQ(g_calls.back(), "r.LateUpdate");
}

TEST_F(SceneTest, KeptObjectsSurviveSceneUnload)
{
    auto& kept = SceneObject::Create("__Manager__");
    SceneObject::DontDestroyOnLoad(kept);
    auto& child = SceneObject::Create("child", &kept);
    SceneObject::Create("level");
    Ref<SceneObject> childRef(child);
    Runtime::I().LoadScene("Next");
    EXPECT_TRUE(SceneObject::Find("__Manager__"));
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(SceneObject::Find("level"));
    EXPECT_EQ(Runtime::I().sceneName(), "Next");
}

TEST_F(SceneTest, GetOrAddAddsOnceAndFocusPauseQuitReachComponents)
{
    auto& go = SceneObject::Create("A");
    auto& a = go.GetOrAddComponent<Recorder>();
    auto& b = go.GetOrAddComponent<Recorder>();
    EXPECT_EQ(&a, &b);
    Runtime::I().Step();
    g_calls.clear();
    Runtime::I().SendFocus(false);
    Runtime::I().SendPause(true);
    Runtime::I().Quit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Focus(False)", "r.Pause(True)", "r.Quit"}));
}

TEST_F(SceneTest, ClocksFollowTimeScale)
{
    Runtime::I().Step();
    EXPECT_FLOAT_EQ(Time::time(), 0);
    Runtime::I().Step();
    EXPECT_FLOAT_EQ(Time::time(), 0.25f);
    Time::setTimeScale(0);
    Runtime::I().Step();
    EXPECT_FLOAT_EQ(Time::time(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
    Time::setTimeScale(1);
}

TEST_F(SceneTest, TransformComposesParentPlacement)
{
    auto& p = SceneObject::Create("P");
    auto& c = SceneObject::Create("C", &p);
    p.transform().localPosition = {10, 0, 0};
    p.transform().localScale = {2, 2, 2};
    c.transform().localPosition = {1, 1, 0};
    EXPECT_EQ(c.transform().position(), (Vector3{12, 2, 0}));
    c.transform().setPosition({0, 0, 0});
    EXPECT_EQ(c.transform().localPosition, (Vector3{-5, 0, 0}));
    EXPECT_THROW(p.SetParent(&c), std::invalid_argument);
}
