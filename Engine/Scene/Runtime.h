#pragma once
// The frame loop. One Step runs the phases of the frame hooks in their order (FrameHooks.h):
// the clocks, input, pending Starts, completions delivered on the main thread, Update of every
// component (in the order they were added), per-object routines, tweens, LateUpdate of every
// component, deferred destroys. The runtime's own passes (Starts, Update, LateUpdate, destroys)
// are the first calls of their phases. An exception thrown by one callback is logged and the
// frame goes on.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/FrameHooks.h"
#include "Engine/Core/Log.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

class Runtime {
public:
    static Runtime& I();

    // Hooks its own passes into the frame.
    explicit Runtime(FrameHooks& frame);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void Step();
    void RunFrames(int frames);
    int frame() const { return frame_; }

    // Application notifications.
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    // Sends OnApplicationQuit to every component (once), marks the application as quitting and
    // runs the Quit phase (the preference store flushes there).
    void Quit();
    bool quitting() const { return quitting_; }
    // The end of the process: Quit (if not done yet), then every object, kept ones too, is
    // destroyed (OnDisable, OnDestroy) and the Quit phase runs again, so that what the teardown
    // stores is kept.
    void Shutdown();

    // Destroys every root object that is not kept across scenes (at the end of this frame, or
    // at once when called outside a frame) and makes the named scene current.
    void LoadScene(std::string name);
    const std::string& sceneName() const { return sceneName_; }

    // A fresh scene: destroys every object at once (OnDisable, OnDestroy), kept ones too,
    // forgets what is pending and counts frames from the start again. The owner of the engine's
    // services does this before it lets the runtime go.
    void DestroyAll();

    // Every object not yet freed, in creation order.
    std::vector<Ref<SceneObject>> Objects() const;
    // Whether a frame is being stepped now.
    bool inFrame() const { return inFrame_; }

    // Runs one callback, logging what it throws.
    static void Guard(const std::function<void()>& call) { Log::Guard(call); }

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
    FrameHooks& frameHooks_;
    std::array<Connection, 4> passes_;
    std::vector<std::weak_ptr<LifeToken>> pendingTokens_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Ref<SceneObject>> sceneUnload_;  // roots of a scene load asked for in this frame
    uint64_t nextOrder_ = 0;
    int frame_ = -1;
    bool inFrame_ = false;
    bool quitting_ = false;
    int notifying_ = 0; // passes over order_ or the objects running outside a frame
    std::string sceneName_ = "Main";
};

} // namespace Engine
