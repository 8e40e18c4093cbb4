#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/AsyncOperation.h"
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

namespace {

// A recorder whose callbacks can run one extra action. The action is copied before it runs,
// so that it may destroy the component that holds it.
struct Hook : Recorder {
    std::function<void(Hook&)> onAwake, onEnable, onStart, onUpdate, onLate, onDisable, onDestroy, onFocus, onQuit;

    static void Run(Hook& self, const std::function<void(Hook&)>& action)
    {
        if (auto copy = action)
            copy(self);
    }
    void Awake() override { Recorder::Awake(), Run(*this, onAwake); }
    void OnEnable() override { Recorder::OnEnable(), Run(*this, onEnable); }
    void Start() override { Recorder::Start(), Run(*this, onStart); }
    void Update() override { Recorder::Update(), Run(*this, onUpdate); }
    void LateUpdate() override { Recorder::LateUpdate(), Run(*this, onLate); }
    void OnDisable() override { Recorder::OnDisable(), Run(*this, onDisable); }
    void OnDestroy() override { Recorder::OnDestroy(), Run(*this, onDestroy); }
    void OnApplicationFocus(bool f) override { Recorder::OnApplicationFocus(f), Run(*this, onFocus); }
    void OnApplicationQuit() override { Recorder::OnApplicationQuit(), Run(*this, onQuit); }
};

Hook& AddHook(SceneObject& o, std::string tag)
{
    auto& h = o.AddComponent<Hook>();
    h.tag = std::move(tag);
    return h;
}

using Calls = std::vector<std::string>;

} // namespace

TEST_F(SceneTest, SetActiveInsideActivationCallbacksWins)
{
    // The last SetActive decides: nothing below the toggling component is woken, enabled or
    // disabled against the object's state.
    struct Case {
        const char* name;
        bool startActive;
        bool toggleInEnable;
        Calls calls;
        bool activeAfter;
        Calls nextToggle;
    };
    const Case cases[] = {
        {"off inside OnEnable", false, true, {"a.Awake", "a.OnEnable", "a.OnDisable"}, false,
         {"a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}},
        {"on inside OnDisable", true, false, {"a.OnDisable", "a.OnEnable"}, true,
         {"a.OnDisable", "b.OnDisable", "c.OnDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::I().ResetForTests();
        auto& x = SceneObject::Create("X");
        x.SetActive(c.startActive);
        auto& a = AddHook(x, "a");
        AddHook(x, "b");
        AddHook(SceneObject::Create("C", &x), "c");
        auto once = [](bool to) {
            return [to](Hook& h) {
                h.onEnable = h.onDisable = nullptr;
                h.gameObject().SetActive(to);
            };
        };
        (c.toggleInEnable ? a.onEnable : a.onDisable) = once(c.startActive);
        g_calls.clear();
        x.SetActive(!c.startActive);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(x.activeInHierarchy(), c.activeAfter);
        // The components' notified state matches the object's: the next toggle reaches all three.
        g_calls.clear();
        x.SetActive(!c.activeAfter);
        EXPECT_EQ(g_calls, c.nextToggle);
    }
}

TEST_F(SceneTest, DestroyImmediateInsideOnEnableOfSetActive)
{
    // The notification pass goes on with the components that are left, and stops when its
    // object is gone.
    struct Case {
        const char* name;
        bool wholeObject;
        Calls calls;
    };
    const Case cases[] = {
        {"the component", false, {"a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.OnEnable"}},
        {"its object", true, {"a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::I().ResetForTests();
        auto& x = SceneObject::Create("X");
        auto& a = AddHook(x, "a");
        AddHook(x, "b");
        Ref<SceneObject> handle(x);
        x.SetActive(false);
        a.onEnable = [whole = c.wholeObject](Hook& h) {
            SceneObject::DestroyImmediate(whole ? static_cast<Object*>(&h.gameObject()) : &h);
        };
        g_calls.clear();
        x.SetActive(true);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(handle == nullptr, c.wholeObject);
    }
}

TEST_F(SceneTest, ApplicationNotificationsReachEveryoneWhenOneDestroysItselfAtOnce)
{
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* suffix;
    };
    const Case cases[] = {
        {"focus", [] { Runtime::I().SendFocus(true); }, ".Focus(True)"},
        {"quit", [] { Runtime::I().Quit(); }, ".Quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::I().ResetForTests();
        auto& a = AddHook(SceneObject::Create("A"), "a");
        AddHook(SceneObject::Create("B"), "b");
        AddHook(SceneObject::Create("C"), "c");
        Runtime::I().Step();
        a.onFocus = a.onQuit = [](Hook& h) { SceneObject::DestroyImmediate(&h.gameObject()); };
        g_calls.clear();
        c.send();
        std::string s = c.suffix;
        EXPECT_EQ(g_calls, (Calls{"a" + s, "a.OnDisable", "a.OnDestroy", "b" + s, "c" + s}));
    }
}

TEST_F(SceneTest, SceneUnloadWhereOneRootDestroysAnotherAtOnce)
{
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "during a frame" : "between frames");
        Runtime::I().ResetForTests();
        auto& a = AddHook(SceneObject::Create("A"), "a");
        Ref<SceneObject> b(SceneObject::Create("B"));
        AddHook(*b, "b");
        a.onDestroy = [b](Hook&) { SceneObject::DestroyImmediate(b.get()); };
        Runtime::I().Step();
        g_calls.clear();
        if (inFrame) {
            a.onUpdate = [](Hook&) { Runtime::I().LoadScene("Next"); };
            Runtime::I().Step();
        }
        else
            Runtime::I().LoadScene("Next");
        std::erase_if(g_calls, [](const std::string& s) { return s.ends_with("Update"); });
        EXPECT_EQ(g_calls, (Calls{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
        EXPECT_FALSE(b);
        EXPECT_FALSE(SceneObject::Find("A"));
    }
}

TEST_F(SceneTest, ObjectTeardownWhereCallbacksDestroySiblingsOrAddChildren)
{
    // Every component of a destroyed object is disabled, then destroyed, each exactly once, in
    // order; what its callbacks destroy or create below it goes with it.
    auto& x = SceneObject::Create("X");
    auto& a = AddHook(x, "a");
    auto& b = AddHook(x, "b");
    AddHook(x, "c");
    Ref<Hook> bRef(b);
    Ref<SceneObject> late;
    a.onDisable = [bRef](Hook&) { SceneObject::DestroyImmediate(bRef.get()); };
    a.onDestroy = [bRef, &late](Hook& h) {
        SceneObject::DestroyImmediate(bRef.get());
        late = SceneObject::Create("late", &h.gameObject());
    };
    g_calls.clear();
    SceneObject::DestroyImmediate(&x);
    EXPECT_EQ(g_calls, (Calls{"a.OnDisable", "b.OnDisable", "c.OnDisable", "a.OnDestroy", "b.OnDestroy",
                              "c.OnDestroy"}));
    EXPECT_FALSE(late);
    EXPECT_FALSE(SceneObject::Find("late"));
}

TEST_F(SceneTest, TestResetDropsThePumps)
{
    int runs = 0;
    uint64_t token = Runtime::I().AddPump(FramePhase::Async, [&runs] { ++runs; });
    Runtime::I().Step();
    Runtime::I().ResetForTests();
    EXPECT_FALSE(Runtime::I().HasPump(token));
    Runtime::I().Step();
    EXPECT_EQ(runs, 1);
}

TEST_F(SceneTest, AsyncOperationCompletedEventReachesEveryHandlerOnce)
{
    LogCapture log;
    auto op = std::make_shared<AsyncOperation>();
    Calls seen;
    op->AddCompleted([&](AsyncOperation&) {
        seen.push_back("first");
        throw std::runtime_error("handler fails");
    });
    op->AddCompleted([&](AsyncOperation& done) {
        seen.push_back(done.isDone() ? "second, done" : "second, not done");
        done.AddCompleted([&](AsyncOperation&) { seen.push_back("added inside"); });
    });
    EXPECT_NO_THROW(op->Complete());
    op->Complete();
    op->AddCompleted([&](AsyncOperation&) { seen.push_back("added after"); });
    EXPECT_EQ(seen, (Calls{"first", "second, done", "added inside", "added after"}));
    EXPECT_FLOAT_EQ(op->progress(), 1);
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains("handler fails"));
}
