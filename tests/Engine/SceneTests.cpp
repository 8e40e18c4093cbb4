/*
 * Exercises the scene runtime from the outside: the tests build objects, step frames or load
 * scenes, then compare a log of callback names with the exact expected sequence. Recorder
 * components append to the shared log g_calls, and the derived Hook and ThrowIn make a callback
 * change the scene or throw in the middle of a pass. The fixture restarts the engine services
 * around each scene test, since the runtime and its objects are global. Table-driven tests restart
 * them again per case and clear the log just before the step under test, so setup calls don't
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Engine/Core/AsyncOperation.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Core/Time.h"
#include "tests/support/RunFrames.h"

using namespace Engine;

namespace {

// The log lives outside the components so that it can still be read after they are destroyed,
// OnDestroy entries included.
std::vector<std::string> g_calls;

// Writes "tag.Callback" for each call it gets, so one vector shows both which component ran and in
// what order. Derived types call these versions first, which puts the entry ahead of whatever
// their extra action logs.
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

// Gives each test fresh services, an empty log and a clock that advances 0.25 a frame. Tests that
// restart the services again inside a loop do not set this clock again, so they should check call
// order and not time values.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::Services::Restart();
        Time::SetClock(std::make_shared<FixedStepClock>(0.25));
        g_calls.clear();
    }
    void TearDown() override { Engine::Services::Restart(); }
};

} // namespace

TEST_F(SceneTest, LifecycleOrderAcrossFramesAndDestroy)
{
    auto& go = SceneObject::Create("A");
    auto& r = go.AddComponent<Recorder>();
    // Adding to an active object wakes and enables the component before AddComponent returns;
    // Start waits for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();

    Runtime::I().Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    g_calls.clear();

    // The handles are taken before the destroy because go and r are plain references, which say
    // nothing about whether their target still lives.
    Ref<Recorder> handle(r);
    Ref<SceneObject> obj(go);
    SceneObject::Destroy(&go);
    EXPECT_TRUE(handle) << "destroy is deferred to the end of the frame";
    Runtime::I().Step();
    // The frame that carries out the destroy still runs both update passes first, and Start does
    // not come a second time.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(obj == nullptr);
    // Reading through a dead handle throws, while comparing it with null or testing it as a bool,
    // as above, is allowed.
    EXPECT_THROW((void)handle->tag, DestroyedObjectError);
}

TEST_F(SceneTest, InactiveObjectsDeferAwakeAndSkipUpdates)
{
    auto& parent = SceneObject::Create("P");
    parent.SetActive(false);
    auto& child = SceneObject::Create("C", &parent);
    // The child is active itself, but its parent is not, and that is enough to hold back Awake,
    // keep the name lookup from finding it and leave it out of the frame below.
    child.AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(SceneObject::Find("C"));
    Runtime::I().Step();
    EXPECT_TRUE(g_calls.empty());

    // The held-back Awake and OnEnable run inside SetActive itself, with no frame needed.
    // Switching off later gives OnDisable alone.
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    EXPECT_EQ(SceneObject::Find("C").get(), &child);
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
}

TEST_F(SceneTest, GetOrAddAddsOnce)
{
    auto& go = SceneObject::Create("A");
    auto& a = go.GetOrAddComponent<Recorder>();
    auto& b = go.GetOrAddComponent<Recorder>();
    // Both the address and the component count are checked: the second call must return the
    // existing component and must not add another beside it.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(go.GetComponents<Recorder>().size(), 1u);
}

TEST_F(SceneTest, TransformComposesParentPlacement)
{
    auto& p = SceneObject::Create("P");
    auto& c = SceneObject::Create("C", &p);
    p.transform().localPosition = {10, 0, 0};
    p.transform().localScale = {2, 2, 2};
    c.transform().localPosition = {1, 1, 0};
    // World position is the parent's position plus the parent's scale times the local position: x
    // = 10 + 2*1 = 12, y = 0 + 2*1 = 2.
    EXPECT_EQ(c.transform().position(), (Vector3{12, 2, 0}));
    // Setting a world position solves the same sum backwards for the local one: x = (0 - 10) / 2 =
    // -5, and y = (0 - 0) / 2 = 0.
    c.transform().setPosition({0, 0, 0});
    EXPECT_EQ(c.transform().localPosition, (Vector3{-5, 0, 0}));
    // P is already the parent of C, so hanging it under C would close a loop in the hierarchy; the
    // call is refused with an exception.
    EXPECT_THROW(p.SetParent(&c), std::invalid_argument);
}

namespace {

// A recorder whose callbacks can run one extra action. The action is copied before it runs,
// so that it may destroy the component that holds it.
struct Hook : Recorder {
    Hook() = default;
    // The tag comes in through the constructor because Awake can run before AddComponent returns;
    // set afterwards, the Awake entry would carry the default tag.
    explicit Hook(std::string t) { tag = std::move(t); }
    // An empty action means the callback is only logged. On an active object Awake and OnEnable
    // have already run by the time the caller can fill these in, so onAwake takes effect only for
    // a component added while its object is inactive.
    std::function<void(Hook&)> onAwake, onEnable, onStart, onUpdate, onLate, onDisable, onDestroy, onFocus, onPause, onQuit;

    // Static, with the component passed in, because the action may end the component's life: once
    // copy(self) has been called, neither self nor action may be touched again. The copy also lets
    // an action clear or replace its own slot while it runs.
    static void Run(Hook& self, const std::function<void(Hook&)>& action)
    {
        if (auto copy = action)
            copy(self);
    }
    // The comma keeps the order fixed: the log entry is written first and Run comes last, so
    // nothing uses this object after an action that may have destroyed it. The overrides below
    // follow the same pattern.
    void Awake() override { Recorder::Awake(), Run(*this, onAwake); }
    void OnEnable() override { Recorder::OnEnable(), Run(*this, onEnable); }
    void Start() override { Recorder::Start(), Run(*this, onStart); }
    void Update() override { Recorder::Update(), Run(*this, onUpdate); }
    void LateUpdate() override { Recorder::LateUpdate(), Run(*this, onLate); }
    void OnDisable() override { Recorder::OnDisable(), Run(*this, onDisable); }
    void OnDestroy() override { Recorder::OnDestroy(), Run(*this, onDestroy); }
    void OnApplicationFocus(bool f) override { Recorder::OnApplicationFocus(f), Run(*this, onFocus); }
    void OnApplicationPause(bool p) override { Recorder::OnApplicationPause(p), Run(*this, onPause); }
    void OnApplicationQuit() override { Recorder::OnApplicationQuit(), Run(*this, onQuit); }
};

Hook& AddHook(SceneObject& o, std::string tag)
{
    return o.AddComponent<Hook>(std::move(tag));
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
    // In the first case a is enabled, switches X off and is disabled again, so b and c are never
    // woken; their Awake shows up in the next toggle, where a gets OnEnable alone. In the second,
    // a is disabled and switches X back on, so b and c, still enabled, hear nothing until the next
    // toggle.
    const Case cases[] = {
        {"off inside OnEnable", false, true, {"a.Awake", "a.OnEnable", "a.OnDisable"}, false,
         {"a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}},
        {"on inside OnDisable", true, false, {"a.OnDisable", "a.OnEnable"}, true,
         {"a.OnDisable", "b.OnDisable", "c.OnDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Services::Restart();
        auto& x = SceneObject::Create("X");
        x.SetActive(c.startActive);
        auto& a = AddHook(x, "a");
        AddHook(x, "b");
        AddHook(SceneObject::Create("C", &x), "c");
        // Builds an action that sets the object to the given state a single time. It clears both
        // slots before calling SetActive, since that call runs the opposite callback at once and
        // the later toggle must run without interference.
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
    // X was active when its hooks were added and was then switched off, so both are awake but
    // disabled. That is why b, when the whole object goes before its turn, gets OnDestroy without
    // OnDisable, while a, just enabled, gets both.
    const Case cases[] = {
        {"the component", false, {"a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.OnEnable"}},
        {"its object", true, {"a.OnEnable", "a.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Services::Restart();
        auto& x = SceneObject::Create("X");
        auto& a = AddHook(x, "a");
        AddHook(x, "b");
        Ref<SceneObject> handle(x);
        x.SetActive(false);
        // The cast gives both branches of the conditional one common pointer type; SceneObject*
        // and Hook* have none of their own. The flag is captured by value, so the action does not
        // depend on the loop variable.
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
        {"focus lost", [] { Runtime::I().SendFocus(false); }, ".Focus(False)"},
        {"pause", [] { Runtime::I().SendPause(true); }, ".Pause(True)"},
        {"quit", [] { Runtime::I().Quit(); }, ".Quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Services::Restart();
        // Three separate objects, with the first one vanishing during the notification: if the
        // walk lost its place when a is removed, b would be skipped or c missed.
        auto& a = AddHook(SceneObject::Create("A"), "a");
        AddHook(SceneObject::Create("B"), "b");
        AddHook(SceneObject::Create("C"), "c");
        Runtime::I().Step();
        // One action fills all three slots, so whichever notification the case sends, a takes down
        // its own object from inside the callback.
        a.onFocus = a.onPause = a.onQuit = [](Hook& h) { SceneObject::DestroyImmediate(&h.gameObject()); };
        g_calls.clear();
        c.send();
        std::string s = c.suffix;
        EXPECT_EQ(g_calls, (Calls{"a" + s, "a.OnDisable", "a.OnDestroy", "b" + s, "c" + s}));
    }
}

TEST_F(SceneTest, SceneUnloadWhereOneRootDestroysAnotherAtOnce)
{
    // A load asked for between frames unloads before LoadScene returns; one asked for during a
    // frame waits until the frame's end. Both paths must cope with a root that disappears while
    // the roots are being destroyed.
    for (bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "during a frame" : "between frames");
        Engine::Services::Restart();
        auto& a = AddHook(SceneObject::Create("A"), "a");
        // The handle is copied into the action below. A plain reference could not tell that B is
        // gone, nor support the check at the end.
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
        // Drops the Update and LateUpdate entries, which both end in "Update" and occur only when
        // the load is made inside a frame, so one expected list serves both runs.
        std::erase_if(g_calls, [](const std::string& s) { return s.ends_with("Update"); });
        // B is destroyed from a's OnDestroy and is also a root of the scene being unloaded, yet
        // its callbacks appear once.
        EXPECT_EQ(g_calls, (Calls{"a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
        EXPECT_FALSE(b);
        EXPECT_FALSE(SceneObject::Find("A"));
    }
}

TEST_F(SceneTest, ObjectTeardownWhereCallbacksDestroySiblingsOrAddChildren)
{
    // Every component of a destroyed object is disabled, then destroyed, each exactly once, in
    // order. What its callbacks create below it goes with it; what they try to take out of it
    // or add to it goes with it too, without waking.
    auto& x = SceneObject::Create("X");
    auto& safe = SceneObject::Create("safe");
    Ref<SceneObject> kid(SceneObject::Create("kid", &x));
    auto& a = AddHook(x, "a");
    auto& b = AddHook(x, "b");
    AddHook(x, "c");
    Ref<Hook> bRef(b);
    Ref<SceneObject> late;
    // Runs in the disabling pass. Destroying b here must not give it a second OnDisable or an
    // early OnDestroy, and moving kid to safe must not rescue it.
    a.onDisable = [bRef, kid, &safe](Hook&) {
        SceneObject::DestroyImmediate(bRef.get());
        kid->SetParent(&safe);
    };
    // Runs in the destroying pass. The object made here is woken and enabled on the spot although
    // its parent is going away, whereas the component added straight to X never logs a call.
    a.onDestroy = [bRef, &late](Hook& h) {
        SceneObject::DestroyImmediate(bRef.get());
        late = SceneObject::Create("late", &h.gameObject());
        AddHook(*late, "l");
        AddHook(h.gameObject(), "n");
    };
    g_calls.clear();
    SceneObject::DestroyImmediate(&x);
    // b.OnDestroy follows l.OnEnable, so the DestroyImmediate made on b inside a's callback did
    // not run it there; b kept its turn in X's own teardown. The late child comes last, after the
    // components of X.
    EXPECT_EQ(g_calls, (Calls{"a.OnDisable", "b.OnDisable", "c.OnDisable", "a.OnDestroy", "l.Awake", "l.OnEnable",
                              "b.OnDestroy", "c.OnDestroy", "l.OnDisable", "l.OnDestroy"}));
    EXPECT_FALSE(late);
    EXPECT_FALSE(kid);
    EXPECT_TRUE(safe.children().empty());
    EXPECT_FALSE(SceneObject::Find("late"));
}

TEST_F(SceneTest, APumpRunsWhileItsConnectionLivesAndARestartLetsGoOfIt)
{
    Calls runs;
    auto& runtime = Runtime::I();
    // The Connection owns the registration, so it must be kept in a variable; the hook is gone as
    // soon as the Connection is.
    Connection kept = FrameHooks::I().Add(FramePhase::Async, [&runs] { runs.push_back("kept"); });
    {
        Connection scoped = FrameHooks::I().Add(FramePhase::Async, [&runs] { runs.push_back("scoped"); });
        runtime.Step();
    }
    runtime.Step();
    Engine::Services::Restart();  // the old hooks go with the old services; the connection outlives them
    EXPECT_FALSE(kept.connected());
    // Runtime::I() is asked again here, because the reference taken at the top belongs to the
    // services from before the restart. No pump is registered with the new ones, so this step adds
    // nothing to runs.
    Runtime::I().Step();
    // Disconnecting after the hooks themselves are gone must be harmless.
    kept.Disconnect();
    // The first step runs both pumps, the second only the kept one, and the step after the restart
    // none.
    EXPECT_EQ(runs, (Calls{"kept", "scoped", "kept"}));
}

TEST_F(SceneTest, AsyncOperationCompletedEventReachesEveryHandlerOnce)
{
    LogCapture log;
    auto op = std::make_shared<AsyncOperation>();
    Calls seen;
    // This handler throws to show that the failure is logged, does not leave Complete and does not
    // keep the second handler from running.
    op->AddCompleted([&](AsyncOperation&) {
        seen.push_back("first");
        throw std::runtime_error("handler fails");
    });
    // The operation already counts as done while its handlers run, so a handler added from inside
    // one is still called and not lost.
    op->AddCompleted([&](AsyncOperation& done) {
        seen.push_back(done.isDone() ? "second, done" : "second, not done");
        done.AddCompleted([&](AsyncOperation&) { seen.push_back("added inside"); });
    });
    EXPECT_NO_THROW(op->Complete());
    // A second Complete must not call the handlers again. One added afterwards is called straight
    // away, since no later completion would reach it.
    op->Complete();
    op->AddCompleted([&](AsyncOperation&) { seen.push_back("added after"); });
    EXPECT_EQ(seen, (Calls{"first", "second, done", "added inside", "added after"}));
    EXPECT_FLOAT_EQ(op->progress(), 1);
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_TRUE(log.Contains("handler fails"));
}

TEST_F(SceneTest, FrameRunsItsStepsInTheDocumentedOrder)
{
    Calls order;
    auto& runtime = Runtime::I();
    // Registered in the reverse of the order in which they run, so the expected sequence can only
    // come from the phases and not from the order of the Add calls.
    const std::pair<FramePhase, const char*> pumps[] = {
        {FramePhase::Tweens, "tweens"}, {FramePhase::Routines, "routines"},
        {FramePhase::Async, "async"}, {FramePhase::Input, "input"}};
    // Keeps the connections alive until the test ends; without it each pump would be dropped right
    // after being added.
    std::vector<Connection> hooked;
    for (auto [phase, name] : pumps)
        hooked.push_back(FrameHooks::I().Add(phase, [&order, name = std::string(name)] { order.push_back(name); }));
    auto& h = AddHook(SceneObject::Create("A"), "a");
    h.onStart = [&](Hook&) { order.push_back("start, t=" + std::to_string(Time::frameCount())); };
    h.onUpdate = [&](Hook&) { order.push_back("update"); };
    h.onLate = [&](Hook& self) {
        order.push_back("late");
        // Asked for in LateUpdate, the destroy is still carried out in this same frame, which
        // makes "destroy" the last entry.
        SceneObject::Destroy(&self);
    };
    h.onDestroy = [&](Hook&) { order.push_back("destroy"); };
    runtime.Step();
    // Start falls between the input and async pumps, and routines and tweens come after Update but
    // before LateUpdate. The frame counter already reads 0 during the first frame.
    EXPECT_EQ(order, (Calls{"input", "start, t=0", "async", "update", "routines", "tweens", "late", "destroy"}));
}

TEST_F(SceneTest, ComponentsAddedOrDestroyedDuringTheUpdatePasses)
{
    // A component added in a pass starts in the next frame, before its first Update, and only
    // once; a deferred destroy lets the frame finish; an immediate one ends the calls at once.
    struct Case {
        const char* name;
        std::function<void(Hook& a, Hook& b)> arrange;
        Calls frame1, frame2;
    };
    auto addNew = [](Hook& h) { AddHook(h.gameObject(), "n"); };
    // A new component is woken inside the callback that adds it but gets no Start or update in
    // that frame. In the next one n.Start precedes the whole Update pass, and n.Update comes after
    // b.Update although n sits on A's object: the order follows when components were added, not
    // which object holds them. Actions that must act once clear their slot first, since a second
    // frame follows.
    const Case cases[] = {
        {"added in Update", [&](Hook& a, Hook&) { a.onUpdate = [&](Hook& h) { h.onUpdate = nullptr, addNew(h); }; },
         {"a.Update", "n.Awake", "n.OnEnable", "b.Update", "a.LateUpdate", "b.LateUpdate"},
         {"n.Start", "a.Update", "b.Update", "n.Update", "a.LateUpdate", "b.LateUpdate", "n.LateUpdate"}},
        {"added in LateUpdate", [&](Hook& a, Hook&) { a.onLate = [&](Hook& h) { h.onLate = nullptr, addNew(h); }; },
         {"a.Update", "b.Update", "a.LateUpdate", "n.Awake", "n.OnEnable", "b.LateUpdate"},
         {"n.Start", "a.Update", "b.Update", "n.Update", "a.LateUpdate", "b.LateUpdate", "n.LateUpdate"}},
        {"next one destroyed later", [](Hook& a, Hook& b) { a.onUpdate = [&b](Hook& h) { h.onUpdate = nullptr, SceneObject::Destroy(&b); }; },
         {"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy"},
         {"a.Update", "a.LateUpdate"}},
        {"next one destroyed at once", [](Hook& a, Hook& b) {
             // b loses both its Update and its LateUpdate in this frame, because it is gone before
             // the pass reaches it. Compare the deferred case above, where it still gets both.
             a.onUpdate = [&b](Hook& h) { h.onUpdate = nullptr, SceneObject::DestroyImmediate(&b); };
         },
         {"a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate"}, {"a.Update", "a.LateUpdate"}},
        {"itself at once", [](Hook& a, Hook&) { a.onUpdate = [](Hook& h) { SceneObject::DestroyImmediate(&h); }; },
         {"a.Update", "a.OnDisable", "a.OnDestroy", "b.Update", "b.LateUpdate"}, {"b.Update", "b.LateUpdate"}},
        {"its object at once", [](Hook& a, Hook&) {
             // For a lone component the calls are the same as when it destroys just itself: its
             // LateUpdate is dropped and b's turn is not skipped.
             a.onUpdate = [](Hook& h) { SceneObject::DestroyImmediate(&h.gameObject()); };
         },
         {"a.Update", "a.OnDisable", "a.OnDestroy", "b.Update", "b.LateUpdate"}, {"b.Update", "b.LateUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Services::Restart();
        auto& a = AddHook(SceneObject::Create("A"), "a");
        auto& b = AddHook(SceneObject::Create("B"), "b");
        // Gets Start out of the way, so that frame1 and frame2 hold only what the case causes.
        Runtime::I().Step();
        c.arrange(a, b);
        g_calls.clear();
        Runtime::I().Step();
        EXPECT_EQ(g_calls, c.frame1);
        g_calls.clear();
        Runtime::I().Step();
        EXPECT_EQ(g_calls, c.frame2);
    }
}

TEST_F(SceneTest, DestroyingAParentTakesItsChildren)
{
    auto& p = SceneObject::Create("P");
    AddHook(p, "p");
    auto& c = SceneObject::Create("C", &p);
    // Handles on the child's component, the child and the grandchild check that the destroy
    // reaches every level and not just the direct children.
    Ref<Hook> childHook(AddHook(c, "c"));
    Ref<SceneObject> child(c), grandChild(SceneObject::Create("G", &c));
    Runtime::I().Step();
    SceneObject::Destroy(&p);
    g_calls.clear();
    Runtime::I().Step();
    // The destroy is deferred, so the tree gets one more full frame. Then the whole tree is
    // disabled before anything in it is destroyed: c.OnDisable comes ahead of p.OnDestroy.
    EXPECT_EQ(g_calls, (Calls{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "p.OnDisable", "c.OnDisable",
                              "p.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandChild);
    EXPECT_FALSE(childHook);
    EXPECT_FALSE(SceneObject::Find("G"));
}

namespace {

// Throws from one named callback, a single time, after Recorder has logged the call. That makes
// the log show the call even when it failed.
struct ThrowIn : Recorder {
    std::string where;
    explicit ThrowIn(std::string w) : where(std::move(w)) { tag = "t"; }
    void Maybe(const char* call)
    {
        // Compares text, so the name must match the callback exactly. It is cleared before the
        // throw because Update and LateUpdate run in two frames here and the test expects exactly
        // one logged exception.
        if (where == call) {
            where.clear();
            throw std::runtime_error(std::string("thrown in ") + call);
        }
    }
    void Awake() override { Recorder::Awake(), Maybe("Awake"); }
    void OnEnable() override { Recorder::OnEnable(), Maybe("OnEnable"); }
    void Start() override { Recorder::Start(), Maybe("Start"); }
    void Update() override { Recorder::Update(), Maybe("Update"); }
    void LateUpdate() override { Recorder::LateUpdate(), Maybe("LateUpdate"); }
    void OnDisable() override { Recorder::OnDisable(), Maybe("OnDisable"); }
    void OnDestroy() override { Recorder::OnDestroy(), Maybe("OnDestroy"); }
};

} // namespace

TEST_F(SceneTest, AThrowingCallbackIsLoggedAndTheOthersStillRun)
{
    for (const char* where : {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "OnDisable", "OnDestroy"}) {
        SCOPED_TRACE(where);
        Engine::Services::Restart();
        g_calls.clear();
        LogCapture log;
        auto& o = SceneObject::Create("A");
        o.AddComponent<ThrowIn>(where);
        AddHook(o, "b");
        Runtime::I().Step();
        // Deferred, so the second step still brings an Update and a LateUpdate before the
        // teardown, which is why the expected list has two of each.
        SceneObject::Destroy(&o);
        Runtime::I().Step();
        EXPECT_EQ(log.Texts(LogType::Exception).size(), 1u);
        EXPECT_TRUE(log.Contains(std::string("thrown in ") + where));
        const Calls expected{"b.Awake", "b.OnEnable", "b.Start", "b.Update", "b.LateUpdate", "b.Update",
                             "b.LateUpdate", "b.OnDisable", "b.OnDestroy"};
        Calls seen;
        // Only b's calls are compared in full; what t goes on to receive after its own failure is
        // left open apart from the count below.
        std::copy_if(g_calls.begin(), g_calls.end(), std::back_inserter(seen),
                     [](const std::string& c) { return c.starts_with("b."); });
        EXPECT_EQ(seen, expected);
        // Whatever callback failed, even Awake, the component still gets its OnDestroy, and gets
        // it once.
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "t.OnDestroy"), 1);
    }
}

TEST_F(SceneTest, KeepingAcrossScenesFollowsTheRoot)
{
    // Marking a child keeps its whole root; an object taken out of a kept tree stays kept,
    // one moved under a level object goes with the level.
    auto& kept = SceneObject::Create("kept");
    auto& inner = SceneObject::Create("inner", &kept);
    // The mark is put on inner, reached as the parent of the new leaf. Since inner hangs under
    // kept, it is kept's root flag that must turn on.
    SceneObject::DontDestroyOnLoad(*SceneObject::Create("leaf", &inner).parent());
    auto& level = SceneObject::Create("level");
    Ref<SceneObject> leaf(inner.FindChild("leaf")), moved(SceneObject::Create("moved", &kept));
    // Both moves come after the marking: leaving for the top level carries the kept state along,
    // while moving under level takes on the state of the new root.
    leaf->SetParent(nullptr);
    moved->SetParent(&level);
    EXPECT_TRUE(kept.keepAcrossScenes());
    EXPECT_TRUE(leaf->keepAcrossScenes());
    EXPECT_FALSE(moved->keepAcrossScenes());
    Runtime::I().LoadScene("Next");
    EXPECT_EQ(Runtime::I().sceneName(), "Next");
    EXPECT_TRUE(SceneObject::Find("kept"));
    EXPECT_TRUE(SceneObject::Find("inner"));
    EXPECT_TRUE(leaf);
    EXPECT_FALSE(moved);
    EXPECT_FALSE(SceneObject::Find("level"));
}

TEST_F(SceneTest, SceneLoadDuringAFrameUnloadsAtItsEnd)
{
    auto& old = AddHook(SceneObject::Create("old"), "old");
    Runtime::I().Step();
    Ref<SceneObject> fresh;
    Ref<SceneObject> keptLate(SceneObject::Create("kept late"));
    // fresh is created and keptLate is marked after LoadScene was called, and both survive. So
    // which objects count as old is settled at the call, but the keep mark is read only when the
    // unload happens.
    old.onUpdate = [&fresh, &keptLate](Hook& h) {
        h.onUpdate = nullptr;
        Runtime::I().LoadScene("Next");
        fresh = SceneObject::Create("fresh");
        SceneObject::DontDestroyOnLoad(*keptLate);
    };
    g_calls.clear();
    Runtime::I().Step();
    // Asking for the load does not cut the frame short: the old object still gets its LateUpdate
    // before it is torn down.
    EXPECT_EQ(g_calls, (Calls{"old.Update", "old.LateUpdate", "old.OnDisable", "old.OnDestroy"}));
    EXPECT_TRUE(fresh) << "made for the new scene after the load was asked";
    EXPECT_TRUE(keptLate) << "kept across scenes before the frame ended";
    EXPECT_EQ(Runtime::I().sceneName(), "Next");
}

TEST_F(SceneTest, FindTakesTheFirstActiveLiveObjectByName)
{
    auto& hidden = SceneObject::Create("n");
    auto& first = SceneObject::Create("n");
    auto& second = SceneObject::Create("n");
    hidden.SetActive(false);
    // hidden was created first but is inactive, so the search passes over it and takes the next in
    // creation order. Once that one is destroyed the third is found.
    EXPECT_EQ(SceneObject::Find("n").get(), &first);
    SceneObject::DestroyImmediate(&first);
    EXPECT_EQ(SceneObject::Find("n").get(), &second);
    EXPECT_FALSE(SceneObject::Find("none"));
}

TEST_F(SceneTest, ScaledAndUnscaledClocksFrameByFrame)
{
    auto clock = std::make_shared<FixedStepClock>(0.25);
    Time::SetClock(clock);
    struct Frame {
        float scale; // set before the frame
        double stall; // real time passing after the frame, outside the loop
        float dt, time, udt, utime;
    };
    // The first frame has zero deltas. After that the real step is 0.25 and the scaled one is
    // scale times that: 2 gives 0.5, 0.5 gives 0.125, and -1 acts as 0, so time never runs
    // backwards. The stall of 1 after the fourth frame shows up in the fifth as 0.25 + 1 = 1.25
    // unscaled, taking unscaled time from 0.75 to 2, while scale 0 holds scaled time at 0.625.
    const Frame frames[] = {
        {1, 0, 0, 0, 0, 0},           {2, 0, 0.5f, 0.5f, 0.25f, 0.25f},
        {-1, 0, 0, 0.5f, 0.25f, 0.5f}, {0.5f, 1, 0.125f, 0.625f, 0.25f, 0.75f},
        {0, 0, 0, 0.625f, 1.25f, 2},  {1, 0, 0.25f, 0.875f, 0.25f, 2.25f},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(Time::frameCount() + 1);
        Time::setTimeScale(f.scale);
        Runtime::I().Step();
        EXPECT_FLOAT_EQ(Time::deltaTime(), f.dt);
        EXPECT_FLOAT_EQ(Time::time(), f.time);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), f.udt);
        EXPECT_FLOAT_EQ(Time::unscaledTime(), f.utime);
        // Moves the clock without running a frame: realtimeSinceStartup must follow at once, while
        // time waits for the next step.
        clock->Advance(f.stall);
        EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), f.utime + static_cast<float>(f.stall))
            << "real time is read live";
        EXPECT_FLOAT_EQ(Time::time(), f.time) << "the frame's clocks hold still between frames";
    }
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST(LogCaptureTest, NestedCapturesTakeTurnsAndEveryLevelIsKept)
{
    LogCapture outer;
    Log::Info("one");
    {
        // The innermost capture takes the entries for as long as it lives, and the outer one
        // resumes when this scope closes. That is why outer ends up with two entries and none of
        // the four logged here.
        LogCapture inner;
        Log::Warning("two");
        Log::Error("three");
        // An exception that is not derived from std::exception has no text of its own, so it is
        // logged as "unknown exception".
        Log::Exception(std::make_exception_ptr(42));
        Log::Exception(std::logic_error("four"));
        ASSERT_EQ(inner.Entries().size(), 4u);
        EXPECT_EQ(inner.Count(LogType::Exception), 2u);
        EXPECT_TRUE(inner.Contains("unknown exception"));
        EXPECT_TRUE(inner.Contains("four"));
    }
    Log::Info("five");
    EXPECT_EQ(outer.Texts(LogType::Info), (Calls{"one", "five"}));
    EXPECT_EQ(outer.Entries().size(), 2u);
}

namespace {

// Copies the names in list order, so the result stays valid for comparison whatever later happens
// to the children.
std::vector<std::string> ChildNames(const SceneObject& o)
{
    std::vector<std::string> names;
    for (const auto& child : o.children())
        names.push_back(child->name());
    return names;
}

} // namespace

TEST_F(SceneTest, ChildrenKeepTheirOrderWhenOthersLeave)
{
    auto& p = SceneObject::Create("P");
    std::vector<Ref<SceneObject>> kids;
    for (int i = 0; i < 10; ++i)
        kids.emplace_back(SceneObject::Create("c" + std::to_string(i), &p));
    // Two children are destroyed and one is moved out, since both ways of leaving open a gap in
    // the list. Ten minus three leaves the seven counted below.
    SceneObject::DestroyImmediate(kids[2].get());
    SceneObject::DestroyImmediate(kids[5].get());
    kids[7]->SetParent(nullptr);
    EXPECT_EQ(ChildNames(p), (Calls{"c0", "c1", "c3", "c4", "c6", "c8", "c9"}));
    EXPECT_EQ(p.children().size(), 7u);
    // Coming back does not restore the old place: c7 is appended after c9.
    kids[7]->SetParent(&p);
    for (int i : {0, 1, 3, 4})
        kids[i]->SetParent(nullptr); // enough leaving to squeeze the list
    EXPECT_EQ(ChildNames(p), (Calls{"c6", "c8", "c9", "c7"}));
    EXPECT_EQ(p.FindChild("c8"), kids[8]);
    EXPECT_EQ(kids[9]->parent(), &p);
    // Removing a child after the squeeze checks that c8's recorded place moved along with it; a
    // stale one would take out a neighbour instead.
    SceneObject::DestroyImmediate(kids[8].get());
    EXPECT_EQ(ChildNames(p), (Calls{"c6", "c9", "c7"}));
}

TEST_F(SceneTest, ALoopOverTheChildrenMayChangeTheHierarchy)
{
    // Children gone before the loop reaches them are skipped, children added during it are
    // not visited, and the loop ends when the parent goes.
    struct Case {
        const char* name;
        std::function<void(SceneObject& parent, std::vector<Ref<SceneObject>>& kids)> atSecond;
        Calls visited, after;
    };
    // The change happens while the loop stands on c1. A child moved out and back counts as newly
    // added, so c2 is not visited even though it is in the list again, at its end. Destroying c0
    // and c1, already visited, must not shift the loop past c2.
    const Case cases[] = {
        {"later ones destroyed",
         [](SceneObject&, auto& kids) {
             for (size_t i = 2; i < kids.size(); i += 2)
                 SceneObject::DestroyImmediate(kids[i].get());
         },
         {"c0", "c1", "c3", "c5"}, {"c0", "c1", "c3", "c5"}},
        {"later ones moved away and back",
         [](SceneObject& p, auto& kids) {
             kids[2]->SetParent(nullptr);
             kids[2]->SetParent(&p);
         },
         {"c0", "c1", "c3", "c4", "c5"}, {"c0", "c1", "c3", "c4", "c5", "c2"}},
        {"one added", [](SceneObject& p, auto&) { SceneObject::Create("new", &p); },
         {"c0", "c1", "c2", "c3", "c4", "c5"}, {"c0", "c1", "c2", "c3", "c4", "c5", "new"}},
        {"itself and an earlier one destroyed",
         [](SceneObject&, auto& kids) {
             SceneObject::DestroyImmediate(kids[0].get());
             SceneObject::DestroyImmediate(kids[1].get());
         },
         {"c0", "c1", "c2", "c3", "c4", "c5"}, {"c2", "c3", "c4", "c5"}},
        {"the parent destroyed", [](SceneObject& p, auto&) { SceneObject::DestroyImmediate(&p); }, {"c0", "c1"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Services::Restart();
        Ref<SceneObject> p(SceneObject::Create("P"));
        std::vector<Ref<SceneObject>> kids;
        for (int i = 0; i < 6; ++i)
            kids.emplace_back(SceneObject::Create("c" + std::to_string(i), p.get()));
        Calls visited;
        for (const auto& child : p->children()) {
            // The name is read before atSecond runs, because that call may destroy this child or
            // its parent.
            visited.push_back(child->name());
            // The list of visited names grows by one per turn, so this holds in just one turn of
            // the loop.
            if (visited.size() == 2)
                c.atSecond(*p, kids);
        }
        EXPECT_EQ(visited, c.visited);
        // In the last case the parent is gone, so the handle is tested before it is followed.
        EXPECT_EQ(p ? ChildNames(*p) : Calls{}, c.after);
    }
}

TEST_F(SceneTest, HandlesFromLookupsReadAsNoneOnceDestroyed)
{
    auto& p = SceneObject::Create("P");
    auto& c = SceneObject::Create("C", &p);
    AddHook(c, "a");
    AddHook(c, "b");
    auto hook = c.GetComponent<Hook>();
    // Searches from the parent, so it returns the components of the child, in the order in which
    // they were added.
    auto hooks = p.GetComponentsInChildren<Hook>();
    auto parent = c.parent();
    auto child = p.FindChild("C");
    auto parentTransform = c.transform().parent();
    ASSERT_TRUE(hook && parent && child && parentTransform);
    EXPECT_EQ(hook->tag, "a");
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[1]->tag, "b");
    SceneObject::DestroyImmediate(hook.get());
    EXPECT_FALSE(hook);
    // With the first hook gone, the lookup moves on to b, the same component as hooks[1].
    EXPECT_EQ(c.GetComponent<Hook>(), hooks[1]);
    SceneObject::DestroyImmediate(&p);
    // Destroying P alone must empty handles of several kinds: object, transform and a component
    // one level down.
    EXPECT_FALSE(parent || child || parentTransform || hooks[1]);
    EXPECT_THROW(child->name(), DestroyedObjectError);
}

TEST_F(SceneTest, OrdersHoldWhileDestroysFreeSlotsAndTheListsAreSqueezed)
{
    // Destroys leave holes in the object and update lists that are squeezed out later; every
    // survivor must keep its place and its own slot, so that destroying it later hits only it.
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<Hook>> hooks;
    for (int i = 0; i < 12; ++i) {
        objects.emplace_back(SceneObject::Create("o" + std::to_string(i)));
        hooks.emplace_back(AddHook(*objects.back(), "h" + std::to_string(i)));
    }
    // Runs one real frame with each call and returns the tags that were updated, in order. The dot
    // in ".Update" matters: without it "h1.LateUpdate" would match too.
    auto updates = [] {
        g_calls.clear();
        Runtime::I().Step();
        Calls seen;
        for (const auto& c : g_calls)
            if (c.ends_with(".Update"))
                seen.push_back(c.substr(0, c.find('.')));
        return seen;
    };
    auto names = [] {
        Calls seen;
        for (const auto& o : Runtime::I().Objects())
            seen.push_back(o->name());
        return seen;
    };
    // Seven of the twelve go, which leaves 1, 4, 7, 10 and 11.
    for (int i : {0, 2, 3, 5, 6, 8, 9})
        SceneObject::DestroyImmediate(objects[i].get()); // squeezed between frames
    EXPECT_EQ(names(), (Calls{"o1", "o4", "o7", "o10", "o11"}));
    EXPECT_EQ(updates(), (Calls{"h1", "h4", "h7", "h10", "h11"}));
    // Changes the lists in the middle of the Update pass: a component and a whole object are
    // marked for the end of the frame, and a new hook is added. The frame itself must still update
    // the same five and not the new one.
    hooks[7]->onUpdate = [&](Hook&) {
        SceneObject::Destroy(hooks[4].get());
        SceneObject::Destroy(objects[11].get());
        SceneObject::Create("late").AddComponent<Hook>("n");
    };
    EXPECT_EQ(updates(), (Calls{"h1", "h4", "h7", "h10", "h11"}));
    // Cleared so that the next frame does not repeat the destroys or create a second "late".
    hooks[7]->onUpdate = nullptr;
    EXPECT_EQ(updates(), (Calls{"h1", "h7", "h10", "n"}));
    // o4 is still listed because only its hook was destroyed, while o11 went as a whole. The new
    // object takes its place at the end.
    EXPECT_EQ(names(), (Calls{"o1", "o4", "o7", "o10", "late"}));
    SceneObject::DestroyImmediate(hooks[10].get());
    SceneObject::DestroyImmediate(objects[1].get());
    EXPECT_EQ(updates(), (Calls{"h7", "n"}));
    EXPECT_EQ(SceneObject::Find("o4"), objects[4]);
}

TEST_F(SceneTest, RunFramesUntilStepsUpToItsLimitAndSaysSo)
{
    using namespace std::chrono_literals;
    auto& runtime = Runtime::I();
    EXPECT_TRUE(TestSupport::RunFramesUntil(5, [] { return true; }, 0ms));
    // The frame number starts at -1, so it also shows that the condition was tested before any
    // step was made.
    EXPECT_EQ(runtime.frame(), -1) << "no frame when the condition holds already";
    // Going from -1 to 4 takes exactly five steps, so a condition that comes true on the last
    // permitted frame still counts as met.
    EXPECT_TRUE(TestSupport::RunFramesUntil(5, [&] { return runtime.frame() == 4; }, 0ms));
    // Three more steps lead from 4 to 7 without reaching 100, so the helper stops at its limit and
    // its message names that limit.
    auto late = TestSupport::RunFramesUntil(3, [&] { return runtime.frame() == 100; }, 0ms);
    EXPECT_FALSE(late);
    EXPECT_EQ(runtime.frame(), 7);
    EXPECT_STREQ(late.message(), "the condition did not hold within 3 frames");
}
