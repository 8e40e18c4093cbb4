/*
 * Checks how listener lists behave when they change while they are being called. Lambdas append to
 * a shared text list or bump a counter, and the recorded order is compared after one or more
 * calls. Event and FrameHooks both hand out Connection objects whose lifetime decides how long a
 * listener stays, but they differ on late arrivals: an Event leaves a listener added during a call
 * for the next one, while a hook phase still runs it. The hook tests restart the services at both
 * ends because the hooks are shared by the process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Services.h"

using namespace Engine;

namespace {

using Calls = std::vector<std::string>;

// In call 1 "first" drops "second" before its turn and connects "added", which has to wait;
// "third" runs and removes itself. Call 2 then reaches "first" and "added", the two listeners
// counted at the end.
TEST(EventTest, ACallNotifiesTheListenersPresentWhenItBeganThatAreStillConnected)
{
    Event<int> event;
    Calls calls;
    // Optional, because the lambda of "first" names both before either is connected; "second" is
    // filled in before the first Invoke, so the dereference inside the lambda is valid.
    std::optional<Connection> second, added;
    Connection first = event.Connect([&](int n) {
        calls.push_back("first " + std::to_string(n));
        second->Disconnect();   // not called afterwards in this call
        // Without this check the second call would replace the connection, drop the listener about
        // to run and lose "added 2".
        if (!added)
            added = event.Connect([&](int m) { calls.push_back("added " + std::to_string(m)); });
    });
    second = event.Connect([&](int n) { calls.push_back("second " + std::to_string(n)); });
    // The lambda captures the variable it initialises. That works because the body runs at Invoke,
    // after the connection has been assigned.
    Connection third = event.Connect([&](int n) {
        calls.push_back("third " + std::to_string(n));
        third.Disconnect();     // itself, while it runs
    });
    event.Invoke(1);
    event.Invoke(2);
    EXPECT_EQ(calls, (Calls{"first 1", "third 1", "first 2", "added 2"}));
    EXPECT_EQ(event.listenerCount(), 2u);
}

// The first listener empties the list while it runs, so "b" is skipped in that same call and the
// second Invoke finds nobody. AddListener needs no Connection to be kept: the listener stays until
// it is removed.
TEST(EventTest, RemovingEveryListenerDuringACallEndsItAndAPermanentListenerStays)
{
    Event<> event;
    Calls calls;
    event.AddListener([&] {
        calls.push_back("a");
        event.RemoveAllListeners();
    });
    event.AddListener([&] { calls.push_back("b"); });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (Calls{"a"}));
    EXPECT_EQ(event.listenerCount(), 0u);
}

TEST(ConnectionTest, DisconnectsWhenDestroyedMovesItsHoldAndOutlivesItsList)
{
    // Held by pointer so that the event can be destroyed while a connection to it still exists.
    auto event = std::make_unique<Event<>>();
    int calls = 0;
    Connection moved;
    {
        Connection scoped = event->Connect([&] { ++calls; });
        event->Invoke();
        moved = std::move(scoped);
        // Reading the moved-from object is intended: it must have given up its hold, or its
        // destructor at the end of this block would disconnect the listener.
        EXPECT_FALSE(scoped.connected());
    }
    event->Invoke();   // the moved-to connection still holds it
    EXPECT_TRUE(moved.connected());
    moved = event->Connect([&] { calls += 10; });   // assigning lets go of the old one
    event->Invoke();
    // 1 from the scoped connection, 1 through the moved one, 10 from the replacement. 13 would
    // mean that the assignment left the old listener connected.
    EXPECT_EQ(calls, 12);
    event.reset();
    EXPECT_FALSE(moved.connected());
    moved.Disconnect();   // the list is gone: nothing to do
}

// The nested Run has to return without calling anything, otherwise "a" would call itself without
// end. The exception then leaves "a", becomes one log entry, and "b" still gets its turn.
TEST(FrameHooksTest, APhaseRunInsideItselfDoesNothingAndAThrowingCallLetsTheOthersRun)
{
    Services::Restart();
    LogCapture log;
    FrameHooks& hooks = FrameHooks::I();
    Calls calls;
    Connection a = hooks.Add(FramePhase::Async, [&] {
        calls.push_back("a");
        hooks.Run(FramePhase::Async);
        throw std::runtime_error("a fails");
    });
    Connection b = hooks.Add(FramePhase::Async, [&] { calls.push_back("b"); });
    hooks.Run(FramePhase::Async);
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    Services::Restart();
}

TEST(FrameHooksTest, ACallHookedInDuringItsPhaseRunsInThatRunAndACallMayLetGoOfItself)
{
    Services::Restart();
    FrameHooks& hooks = FrameHooks::I();
    // Counted first so that hooks already present in this phase do not matter; of the three added
    // below, "first" and "added" remain, hence before + 2.
    const size_t before = hooks.count(FramePhase::Tweens);
    Calls calls;
    std::optional<Connection> added;
    // Declared empty and assigned later, so the lambda can refer to it and disconnect itself.
    Connection self;
    Connection first = hooks.Add(FramePhase::Tweens, [&] {
        calls.push_back("first");
        if (!added)
            added = hooks.Add(FramePhase::Tweens, [&] { calls.push_back("added"); });
    });
    self = hooks.Add(FramePhase::Tweens, [&] {
        calls.push_back("self");
        self.Disconnect();
    });
    hooks.Run(FramePhase::Tweens);
    hooks.Run(FramePhase::Tweens);
    EXPECT_EQ(calls, (Calls{"first", "self", "added", "first", "added"}));
    EXPECT_EQ(hooks.count(FramePhase::Tweens), before + 2);
    Services::Restart();
}

} // namespace
