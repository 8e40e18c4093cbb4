#pragma once
// The frame loop. One Step runs one frame in this order:
//   1. advance the clocks            5. Update of every component, in the order they were added
//   2. input pumps                   6. routine pumps (per-object routines), then tween pumps
//   3. pending Starts                7. LateUpdate of every component
//   4. async pumps (completions      8. deferred destroys
//      delivered on the main thread)
// An exception thrown by one callback is logged and the frame goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

enum class FramePhase { Input, Async, Routines, Tweens };

class Runtime {
public:
    static Runtime& I();

    void Step();
    void RunFrames(int frames);
    int frame() const { return frame_; }

    // Hooks a call into the frame, after the pumps already in its phase; one added by a pump
    // runs in the same pass, after it. Returns a token for RemovePump. ResetForTests drops it.
    uint64_t AddPump(FramePhase phase, std::function<void()> pump);
    // The same for a service that is pumped for as long as it lives: the service adds it once
    // (when it is made) and removes it when it goes. ResetForTests leaves it in place and calls
    // its reset, if it has one, so that the service lets go of what belonged to the old scene.
    uint64_t AddServicePump(FramePhase phase, std::function<void()> pump, std::function<void()> reset = {});
    void RemovePump(uint64_t token);
    // Whether the pump is still hooked.
    bool HasPump(uint64_t token) const;

    // Application notifications.
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    // Sends OnApplicationQuit to every component (once), marks the application as quitting and
    // flushes the preference store.
    void Quit();
    bool quitting() const { return quitting_; }
    // The end of the process: Quit (if not done yet), then every object, kept ones too, is
    // destroyed (OnDisable, OnDestroy) and the preference store is flushed again, so that
    // what the teardown stores is kept.
    void Shutdown();

    // Destroys every root object that is not kept across scenes (at the end of this frame, or
    // at once when called outside a frame) and makes the named scene current.
    void LoadScene(std::string name);
    const std::string& sceneName() const { return sceneName_; }

    // Tests: destroy everything at once, drop the pumps but the services', reset the clocks.
    void ResetForTests();

    // Every object not yet freed, in creation order.
    std::vector<Ref<SceneObject>> Objects() const;
    // Whether a frame is being stepped now.
    bool inFrame() const { return inFrame_; }

    // Runs one callback, logging what it throws.
    static void Guard(const std::function<void()>& call);

private:
    // The object and component hooks are SceneObject's alone.
    friend class SceneObject;

    SceneObject& NewObject(std::string name, SceneObject* parent);
    void Register(Component& component);
    // The component takes the other's place in the update order (a transform swapped for a
    // derived one).
    void Replace(Component& old, Component& replacement);
    void ScheduleDestroy(Object& object);
    void DestroyNow(Object& object);

    struct Pump {
        uint64_t token;
        FramePhase phase;
        std::function<void()> run;
        bool service;
        std::function<void()> reset;
        bool removed = false;
    };

    void RunPumps(FramePhase phase);
    // Takes the pumps out; while a pass runs they are only marked, and go once it has ended.
    template <class Pred>
    void DropPumps(Pred&& drop);
    void RunStarts();
    template <class F>
    void ForEachLive(F&& call);
    void FlushDestroys();
    void DestroyObject(SceneObject& object);
    void DestroyComponent(Component& component);
    // Squeezes the holes destroys left in the object and update lists, when no pass runs.
    void Compact();
    // The live root objects that are not being destroyed, kept ones only when asked.
    std::vector<Ref<SceneObject>> Roots(bool withKept) const;

    // Creation order; each object knows its slot, a destroyed one leaves a hole.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    // Update order; each component knows its slot, a destroyed one leaves a hole.
    std::vector<Component*> order_;
    size_t objectHoles_ = 0;
    size_t orderHoles_ = 0;
    // Held by pointer, so a pass may run a pump while pumps are added.
    std::vector<std::unique_ptr<Pump>> pumps_;
    int pumping_ = 0;      // passes over the pumps running now
    bool pumpHoles_ = false;
    std::vector<std::weak_ptr<LifeToken>> pendingTokens_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Ref<SceneObject>> sceneUnload_;  // roots of a scene load asked for in this frame
    uint64_t nextPump_ = 1;
    uint64_t nextOrder_ = 0;
    int frame_ = -1;
    bool inFrame_ = false;
    bool quitting_ = false;
    int notifying_ = 0; // passes over order_ or the objects running outside a frame
    std::string sceneName_ = "Main";
};

} // namespace Engine
