#pragma once
// The owner of the engine's services: one object holds every one of them, makes them in this
// order and lets them go in the reverse one, so that each may use the ones above it for as long
// as it lives:
//   frame hooks      the phases of the frame, which the services below hook into
//   clocks           the frame clocks and their source
//   log              the log's sink
//   device           the device profile and what the application asked of the device
//   preferences      the preference store (flushed in the Quit phase)
//   native messages  messages from native code waiting for the main thread
//   work queue       background work and its completions
//   HTTP client      transfers (their file checks run on the work queue)
//   resources        the built-in resources loaded so far
//   packages         the package manager
//   runtime          the scene objects and the frame loop
//   modules          the modules riding the frame above these (input, routines, tweens, the
//                    platform SDKs, the metadata runtime), made on first use; they go first
//
// The order is also the order of the calls each hooks into a phase of the frame: in the Async
// phase the native messages, then the work queue's completions, then the HTTP client's
// deliveries, then the package manager's update, so that what a delivery completes goes on in
// the same frame; at the head of the Routines phase, before the modules' routines, the package
// manager reads the bundles on disk that the components' updates asked for.
//
// The static names the engine offers (Runtime::I(), PlayerPrefs, Time, Device, ...) are
// accessors onto the current owner, which is made on first use and goes at the end of the
// process.
#include <functional>
#include <memory>

namespace Engine {

class Services {
public:
    static Services& I();

    // Makes the engine afresh, as a new process has it: every object of the old one is
    // destroyed (OnDisable, OnDestroy), its services go in the reverse order, then the resets
    // of the layers above run, in the order they were registered; the next use makes a new
    // owner. The log keeps its sink: the sink is its reader's.
    static void Restart();
    // A layer above the engine whose statics must start afresh with it registers their reset
    // here, once.
    static void AddRestartHook(std::function<void()> reset);

    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    struct Members;
    Members& members() { return *members_; }

private:
    Services();

    // Owned; it stays readable while the members go, for the ones that still use those
    // above them.
    Members* members_;
};

} // namespace Engine
