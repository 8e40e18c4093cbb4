/*
 * Runs routines on behalf of components. A new routine is resumed at once up to its first wait,
 * and what is still waiting is resumed later by a pump in the routine phase of the frame. Callers
 * hold only an id, and entries are looked up by id again after a resume, since the list may have
 * moved. Stopping marks an entry, and its coroutine frame is destroyed in a separate sweep.
 */
#include <algorithm>
#include <vector>

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ModuleStates.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/Routine.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {
namespace {

struct Entry {
    uint64_t id;
    Ref<Component> owner;
    // Compared by address only and never followed, so it can be matched whatever state the owner
    // is in.
    const Component* ownerKey;
    Routine::Handle handle;
    bool stopped = false;
    // True while the routine's own code is on the stack, when its frame must not be destroyed.
    bool running = false;
};

void Pump();

// Made with the first routine, and pumped from then on.
struct Runner {
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    Connection pump = FrameHooks::I().Add(FramePhase::Routines, Pump);
    // When the engine's services go, the routines still waiting go with their frames.
    ~Runner()
    {
        for (auto& e : entries)
            if (!e.running)
                e.handle.destroy();
    }
};

Runner& runner() { return ModuleStates::I().Get<Runner>(); }

// The component's enabled flag plays no part here: a disabled component on an active object keeps
// its routines.
bool OwnerLive(const Entry& e) { return e.owner && e.owner->gameObject().activeInHierarchy(); }

bool Due(Routine::Handle routine)
{
    const Routine::promise_type& p = Routine::Innermost(routine).promise();
    Runtime& runtime = Runtime::I();
    // A routine that began waiting in frame 10's Update is passed over by frame 10's pump and can
    // go on in frame 11.
    if (p.suspendedInFrame && p.suspendedFrame == runtime.frame())
        return false;
    return !p.waitsForTime || Time::time() >= p.resumeAt;
}

Entry* FindEntry(uint64_t id)
{
    for (auto& e : runner().entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Runs the routine to its next wait or its end; false once it has ended. The list may grow
// or shrink while it runs, so the entry is looked up again afterwards.
bool Resume(uint64_t id)
{
    // Not checked for null: both callers pass an id they have just found or added, and the running
    // flag keeps the entry from being swept meanwhile.
    Entry* e = FindEntry(id);
    Routine::Handle handle = e->handle;
    e->running = true;
    Routine::Innermost(handle).resume();
    e = FindEntry(id);
    e->running = false;
    if (auto error = handle.promise().error) {
        handle.promise().error = nullptr;
        Log::Exception(error);
        e->stopped = true;
    } else if (handle.done()) {
        e->stopped = true;
    }
    // Also false when the routine stopped itself and then reached another wait.
    return !e->stopped;
}

void Release(std::vector<Entry>& entries)
{
    std::erase_if(entries, [](Entry& e) {
        if (!e.stopped || e.running)
            return false;
        e.handle.destroy();
        return true;
    });
}

void Pump()
{
    auto& r = runner();
    // Routines started from inside a resumed one wait for the next frame's pass.
    const size_t n = r.entries.size();
    // Ids, not pointers: a resumed routine may start or stop others, which moves or erases
    // entries.
    std::vector<uint64_t> ids;
    ids.reserve(n);
    for (size_t i = 0; i < n; ++i)
        ids.push_back(r.entries[i].id);
    for (uint64_t id : ids) {
        Entry* e = FindEntry(id);
        if (!e || e->stopped)
            continue;
        // An owner inactive at this moment ends the routine for good; reactivating the object does
        // not bring it back.
        if (!OwnerLive(*e)) {
            e->stopped = true;
            continue;
        }
        if (Due(e->handle))
            Resume(id);
    }
    Release(r.entries);
}

} // namespace

void RoutineDetail::MarkSuspended(Routine::promise_type& promise, bool forTime, float seconds)
{
    Runtime& runtime = Runtime::I();
    promise.waitsForTime = forTime;
    // A wait of 0.5 seconds begun at time 5 is due from 5.5 on.
    promise.resumeAt = forTime ? Time::time() + seconds : 0;
    promise.suspendedFrame = runtime.frame();
    promise.suspendedInFrame = runtime.inFrame();
}

uint64_t RoutineRunner::Start(Component& owner, Routine routine)
{
    Routine::Handle handle = routine.Release();
    if (!handle)
        return 0;
    if (!owner.gameObject().activeInHierarchy()) {
        handle.destroy();
        Log::Error("A routine cannot be started on '" + owner.gameObject().name() + "': the object is inactive");
        return 0;
    }
    auto& r = runner();
    uint64_t id = r.nextId++;
    r.entries.push_back({id, Ref<Component>(&owner), &owner, handle});
    // The first stretch runs inside this call, so a routine that ends without waiting yields 0,
    // the same as a refused one.
    if (Resume(id))
        return id;
    Release(r.entries);
    return 0;
}

bool RoutineRunner::Stop(uint64_t id)
{
    Entry* e = FindEntry(id);
    if (!e || e->stopped)
        return false;
    // For a routine stopping itself the sweep below skips the entry, and a later sweep frees it.
    e->stopped = true;
    Release(runner().entries);
    return true;
}

void RoutineRunner::StopAll(const Component& owner)
{
    for (auto& e : runner().entries)
        if (e.ownerKey == &owner)
            e.stopped = true;
    Release(runner().entries);
}

int RoutineRunner::Count(const Component& owner)
{
    const auto& entries = runner().entries;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&owner](const Entry& e) {
        return e.ownerKey == &owner && !e.stopped && e.owner;
    }));
}

} // namespace Engine
