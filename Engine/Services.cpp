/*
 * Keeps the engine's services in one owner behind an atomic pointer and points the service
 * classes' static accessors at it. Accessors that return a reference go through Services::I(),
 * which makes the owner on first use; those that return a pointer go through Live() and give null
 * when there is none. Restart replaces the owner and carries over only the log's sink.
 */
#include "Engine/Services.h"

#include <atomic>
#include <vector>

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/WorkQueue.h"
#include "Engine/Device.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Platform/NativeMessages.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/Runtime.h"

namespace Engine {

// In the order of the header; members are made in the order they are declared and go in the
// reverse one.
struct Services::Members {
    // Declared first because the members built with {frame} take it in their constructors; it also
    // outlives them, since destruction runs upwards.
    FrameHooks frame;
    Time::State clocks{frame};
    Log::State log;
    Device::State device;
    PlayerPrefs::State preferences{frame};
    NativeMessages::Queue nativeMessages{frame};
    WorkQueue workQueue{frame};
    Net::HttpClient http{frame};
    Resources::Cache resources;
    Packages::PackageManager::State packages{frame};
    Runtime runtime{frame};
    ModuleStates modules;
};

namespace {

std::atomic<Services*> g_current{nullptr};

std::vector<std::function<void()>>& RestartHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// The owner goes at the end of the process, before the statics made before it.
struct EndOfProcess {
    // Clears the pointer before the delete, so Live() gives null while the members go.
    ~EndOfProcess() { delete g_current.exchange(nullptr); }
};

Services::Members* Live()
{
    Services* current = g_current.load();
    return current ? &current->members() : nullptr;
}

} // namespace

Services::Services() : members_(new Members) {}

Services::~Services() { delete members_; }

Services& Services::I()
{
    if (Services* current = g_current.load())
        return *current;
    // Made once, on the first call that finds no owner; after a Restart it still stands and
    // deletes whichever owner is current at exit.
    static EndOfProcess end;
    auto* made = new Services();
    g_current.store(made);
    return *made;
}

void Services::Restart()
{
    Log::Sink sink;
    if (Services* old = g_current.load()) {
        // The objects' last callbacks still find every service in place.
        old->members().runtime.DestroyAll();
        {
            // The mutex belongs to the old owner, so this block must release it before the delete
            // below destroys it.
            std::lock_guard lock(old->members().log.mutex);
            sink = std::move(old->members().log.sink);
        }
        // The pointer is cleared only afterwards: a member that reaches another service by its
        // static name while going still gets this owner, and no second one is made.
        delete old;
        g_current.store(nullptr);
    }
    for (const auto& reset : RestartHooks())
        reset();
    // Makes the new owner unless a hook already has, so Restart returns with one in place.
    Log::State& log = I().members().log;
    std::lock_guard lock(log.mutex);
    log.sink = std::move(sink);
}

void Services::AddRestartHook(std::function<void()> reset) { RestartHooks().push_back(std::move(reset)); }

// The static names, onto the current owner.

FrameHooks& FrameHooks::I() { return Services::I().members().frame; }
ModuleStates& ModuleStates::I() { return Services::I().members().modules; }
Time::State& Time::state() { return Services::I().members().clocks; }
Log::State* Log::Current()
{
    Services::Members* live = Live();
    return live ? &live->log : nullptr;
}
Log::State& Log::Made() { return Services::I().members().log; }
Device::State& Device::state() { return Services::I().members().device; }
std::unique_ptr<PreferenceStore>& PlayerPrefs::Instance() { return Services::I().members().preferences.store; }
NativeMessages::Queue& NativeMessages::Pending() { return Services::I().members().nativeMessages; }
WorkQueue& WorkQueue::I() { return Services::I().members().workQueue; }
Net::HttpClient& Net::HttpClient::I() { return Services::I().members().http; }
Net::HttpClient* Net::HttpClient::Live()
{
    // Qualified because the plain name would find this method itself.
    Services::Members* live = Engine::Live();
    return live ? &live->http : nullptr;
}
Resources::Cache& Resources::Loaded() { return Services::I().members().resources; }
Packages::PackageManager::State& Packages::PackageManager::S() { return Services::I().members().packages; }
Runtime& Runtime::I() { return Services::I().members().runtime; }

} // namespace Engine
