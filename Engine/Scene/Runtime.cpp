/*
 * Drives the frame loop, owns the scene objects and carries out their destruction. Passes walk the
 * object and component lists by index, so a destroy leaves a null hole and the lists are squeezed
 * only when neither a frame nor a notification pass is running. Deferred destroys are queued with
 * a life token and flushed at the end of the frame, through the same teardown that immediate ones
 * use. User callbacks go through Guard, so one that throws does not break off the pass around it.
 */
#include "Engine/Scene/Runtime.h"

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Internal/SqueezeHoles.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Core/Time.h"

namespace Engine {

Runtime& Runtime::I()
{
    static Runtime runtime;
    return runtime;
}

void Runtime::Guard(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

namespace {

// Keeps the lists in place while callbacks run outside a frame (where destroys compact them).
struct NotifyScope {
    // A depth and not a flag: a destroy made inside a focus handler brings it to 2 and back to 1,
    // so the inner Compact still does nothing.
    explicit NotifyScope(int& depth) : depth_(depth) { ++depth_; }
    ~NotifyScope() { --depth_; }
    int& depth_;
};

} // namespace

template <class F>
void Runtime::ForEachLive(F&& call)
{
    // Components added during the pass wait for the next frame; destroyed ones are nulled.
    size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        // A component added by an async pump has missed this frame's RunStarts, so it gets no
        // Update before its Start in a later frame.
        if (c && c->started_ && c->isActiveAndEnabled())
            Guard([&] { call(*c); });
    }
}

void Runtime::Step()
{
    // Set before any callback runs, so that destroys made in the frame leave holes and a scene
    // load is put off to the end.
    inFrame_ = true;
    ++frame_;
    Time::BeginFrame();
    RunPumps(FramePhase::Input);
    RunStarts();
    RunPumps(FramePhase::Async);
    ForEachLive([](Component& c) { c.Update(); });
    RunPumps(FramePhase::Routines);
    RunPumps(FramePhase::Tweens);
    ForEachLive([](Component& c) { c.LateUpdate(); });
    // Flushed while inFrame_ is still true, so each destroy leaves the lists alone and the single
    // Compact below handles the holes together.
    FlushDestroys();
    inFrame_ = false;
    Compact();
}

void Runtime::RunFrames(int frames)
{
    // Tested before each frame: a Quit made during a frame lets that frame finish and prevents the
    // next.
    for (int i = 0; i < frames && !quitting_; ++i)
        Step();
}

uint64_t Runtime::AddPump(FramePhase phase, std::function<void()> pump)
{
    // Tokens count up from 1 and ResetForTests does not rewind them, so an old token cannot remove
    // a newer pump.
    uint64_t token = nextPump_++;
    pumps_.push_back(std::make_unique<Pump>(Pump{token, phase, std::move(pump), false, {}}));
    return token;
}

uint64_t Runtime::AddServicePump(FramePhase phase, std::function<void()> pump, std::function<void()> reset)
{
    uint64_t token = AddPump(phase, std::move(pump));
    // AddPump has just appended the pump, so it is the last one.
    pumps_.back()->service = true;
    pumps_.back()->reset = std::move(reset);
    return token;
}

template <class Pred>
void Runtime::DropPumps(Pred&& drop)
{
    if (pumping_ == 0) {
        // Also sweeps out pumps marked earlier, which is why the hole flag can be cleared.
        std::erase_if(pumps_, [&](const auto& p) { return p->removed || drop(*p); });
        pumpHoles_ = false;
        return;
    }
    // A pump may remove itself while it runs: its call stays until the pass has ended.
    for (auto& p : pumps_)
        if (!p->removed && drop(*p)) {
            p->removed = true;
            pumpHoles_ = true;
        }
}

void Runtime::RemovePump(uint64_t token)
{
    DropPumps([token](const Pump& p) { return p.token == token; });
}

bool Runtime::HasPump(uint64_t token) const
{
    return std::any_of(pumps_.begin(), pumps_.end(), [token](const auto& p) { return p->token == token && !p->removed; });
}

void Runtime::RunPumps(FramePhase phase)
{
    // By index: a pump added during the pass is appended and runs in it too.
    ++pumping_;
    // The size is read again each turn. The reference below survives growth of the vector because
    // each pump is its own allocation.
    for (size_t i = 0; i < pumps_.size(); ++i) {
        Pump& p = *pumps_[i];
        if (p.phase == phase && !p.removed)
            Guard(p.run);
    }
    --pumping_;
    // Only the outermost pass sweeps. The predicate matches nothing, so just the pumps already
    // marked as removed go.
    if (pumping_ == 0 && pumpHoles_)
        DropPumps([](const Pump&) { return false; });
}

void Runtime::RunStarts()
{
    // Fixed at entry: a component added by a Start gets its own Start in the next frame.
    size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        // One that is disabled or inactive is passed over and stays pending until a frame finds it
        // active.
        if (c && c->awoken_ && !c->started_ && c->isActiveAndEnabled()) {
            // Set before the call, so a Start that throws is not run again.
            c->started_ = true;
            Guard([c] { c->Start(); });
        }
    }
}

void Runtime::SendFocus(bool hasFocus)
{
    {
        // The inner block ends the scope before Compact, which would otherwise see the pass as
        // still running and return.
        NotifyScope scope(notifying_);
        ForEachLive([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
    }
    Compact();
}

void Runtime::SendPause(bool paused)
{
    {
        NotifyScope scope(notifying_);
        ForEachLive([paused](Component& c) { c.OnApplicationPause(paused); });
    }
    Compact();
}

void Runtime::Quit()
{
    if (quitting_)
        return;
    {
        NotifyScope scope(notifying_);
        size_t n = order_.size();
        // Tests awoken_ and not started_, so a component still waiting for its Start is told as
        // well.
        for (size_t i = 0; i < n; ++i)
            if (Component* c = order_[i]; c && c->awoken_ && c->isActiveAndEnabled())
                Guard([c] { c->OnApplicationQuit(); });
    }
    Compact();
    quitting_ = true;
    // After the quit handlers, so that what they store is kept too.
    Guard([] { PlayerPrefs::Flush(); });
}

std::vector<Ref<SceneObject>> Runtime::Roots(bool withKept) const
{
    // Weak: a root's OnDestroy may destroy another root at once.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : objects_)
        if (o && !o->parent_ && !o->destroying_ && (withKept || !o->keep_))
            roots.emplace_back(o.get());
    return roots;
}

void Runtime::Shutdown()
{
    Quit();
    for (const auto& root : Roots(/*withKept=*/true))
        if (root)
            DestroyNow(*root);
    Guard([] { PlayerPrefs::Flush(); });
}

void Runtime::LoadScene(std::string name)
{
    // Listed at the time of the call, so objects created later in the same frame belong to the new
    // scene and stay.
    auto roots = Roots(/*withKept=*/false);
    sceneName_ = std::move(name);
    if (inFrame_) {
        // Unloaded at the end of the frame: a root kept across scenes by then stays.
        sceneUnload_.insert(sceneUnload_.end(), roots.begin(), roots.end());
        return;
    }
    for (const auto& root : roots)
        if (root)
            DestroyNow(*root);
}

std::vector<Ref<SceneObject>> Runtime::Objects() const
{
    std::vector<Ref<SceneObject>> live;
    for (const auto& o : objects_)
        if (o)
            live.emplace_back(o.get());
    return live;
}

void Runtime::ResetForTests()
{
    // Unlike Roots, this also takes kept roots.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : objects_)
        if (o && !o->parent_)
            roots.emplace_back(o.get());
    for (const auto& root : roots)
        if (root)
            DestroyNow(*root);
    DropPumps([](const Pump& p) { return !p.service; });
    // Copied out first, because a reset may add or remove pumps and so change the list being
    // walked.
    std::vector<std::function<void()>> resets;
    for (const auto& p : pumps_)
        if (p->reset && !p->removed)
            resets.push_back(p->reset);
    for (const auto& reset : resets)
        Guard(reset);
    pendingDestroy_.clear();
    pendingTokens_.clear();
    sceneUnload_.clear();
    objects_.clear();
    order_.clear();
    objectHoles_ = orderHoles_ = 0;
    // The next Step raises this to 0.
    frame_ = -1;
    quitting_ = false;
    inFrame_ = false;
    sceneName_ = "Main";
    Time::Reset();
}

SceneObject& Runtime::NewObject(std::string name, SceneObject* parent)
{
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))));
    SceneObject& o = *objects_.back();
    // The slot lets teardown empty the right entry without a search; Compact keeps it current.
    o.objectSlot_ = objects_.size() - 1;
    o.transform_ = &o.AddComponent<Transform>();
    // Linked through SetParent and not directly, so an active object placed under an inactive
    // parent is announced as inactive.
    if (parent)
        o.SetParent(parent);
    return o;
}

void Runtime::Register(Component& component)
{
    component.order_ = order_.size();
    order_.push_back(&component);
}

void Runtime::Replace(Component& old, Component& replacement)
{
    // The slot is reused, so the update order keeps its length and gets no hole.
    replacement.order_ = old.order_;
    order_[old.order_] = &replacement;
}

void Runtime::ScheduleDestroy(Object& object)
{
    // The two lists run in parallel: index i of one belongs to index i of the other, so they must
    // be filled and emptied together. The raw pointer is followed only while its token still reads
    // alive.
    pendingDestroy_.push_back(&object);
    pendingTokens_.push_back(object.Life());
}

void Runtime::FlushDestroys()
{
    // Conditions are tested again here because the frame may have gone on after the load: a root
    // that was since placed under a parent or marked as kept stays.
    auto unload = std::move(sceneUnload_);
    sceneUnload_.clear();
    for (const auto& root : unload)
        if (root && !root->parent_ && !root->keep_ && !root->destroying_)
            ScheduleDestroy(*root);
    // OnDestroy handlers may destroy more: loop until nothing is pending.
    while (!pendingDestroy_.empty()) {
        // Taken out before the loop, since callbacks may schedule more and would otherwise grow
        // the lists being walked. The new ones are handled by the next round.
        auto objects = std::move(pendingDestroy_);
        auto tokens = std::move(pendingTokens_);
        pendingDestroy_.clear();
        pendingTokens_.clear();
        for (size_t i = 0; i < objects.size(); ++i)
            if (auto life = tokens[i].lock(); life && life->alive)
                DestroyNow(*objects[i]);
    }
}

void Runtime::DestroyNow(Object& object)
{
    if (!object.IsAlive())
        return;
    {
        // Outside a frame this keeps a nested destroy from squeezing the lists while this teardown
        // still relies on its slots.
        NotifyScope scope(notifying_);
        if (auto* o = dynamic_cast<SceneObject*>(&object))
            DestroyObject(*o);
        else if (auto* c = dynamic_cast<Component*>(&object))
            DestroyComponent(*c);
    }
    if (!inFrame_)
        Compact();
}

void Runtime::DestroyComponent(Component& c)
{
    // A component of an object being torn down goes with the object, in its turn.
    if (c.destroying_ || c.owner_->destroying_)
        return;
    SceneObject& owner = *c.owner_;
    // Transform calls rely on the object having one, so it goes only together with its object.
    if (&c == owner.transform_ && !owner.destroying_) {
        Log::Error("A Transform cannot be removed from its scene object; destroy the object instead");
        return;
    }
    c.destroying_ = true;
    if (c.onEnableCalled_) {
        // Cleared before the callback, so an OnDisable that disables the component again does not
        // cause a second one.
        c.onEnableCalled_ = false;
        Guard([&c] { c.OnDisable(); });
    }
    if (c.awoken_)
        Guard([&c] { c.OnDestroy(); });
    // Emptied before the erase below frees the component, so no pass can reach a dangling pointer.
    order_[c.order_] = nullptr;
    ++orderHoles_;
    auto& list = owner.components_;
    // Searched for only now, as the callbacks may have changed the component list.
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != list.end())
        list.erase(it);
}

void Runtime::DestroyObject(SceneObject& root)
{
    if (root.destroying_)
        return;
    // Parents come before children: for A with children B and C, and D under B, the list is A, B,
    // C, D.
    std::vector<SceneObject*> subtree{&root};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (SceneObject* child : subtree[i]->children_)
            if (child && !child->destroying_)
                subtree.push_back(child);
    // The whole tree is marked before the first callback, so a callback that destroys part of it
    // again returns early.
    for (SceneObject* o : subtree)
        o->destroying_ = true;
    // Every OnDisable in the tree comes before the first OnDestroy. Components are walked by index
    // with the size read each turn, because a callback may add some.
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (Component* c = o->components_[i].get(); c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                Guard([c] { c->OnDisable(); });
            }
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroying_ = true;
            if (c->awoken_)
                Guard([c] { c->OnDestroy(); });
        }
    // Objects the callbacks placed below the ones going away go with them.
    for (SceneObject* o : subtree) {
        std::vector<Ref<SceneObject>> late;
        for (SceneObject* child : o->children_)
            if (child)
                late.emplace_back(child);
        for (const auto& child : late)
            if (child && !child->destroying_)
                DestroyObject(*child);
    }
    if (SceneObject* p = root.parent_)
        p->UnlinkChild(root);
    // Backwards, so children are freed before their parents: D, C, B, A in the example above. The
    // update slots are emptied first, while the components can still be read.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* o = *it;
        for (const auto& c : o->components_)
            order_[c->order_] = nullptr;
        orderHoles_ += o->components_.size();
        objects_[o->objectSlot_].reset();
        ++objectHoles_;
    }
}

void Runtime::Compact()
{
    if (inFrame_ || notifying_ > 0)
        return;
    // Each survivor is told its new slot: in [A, hole, B], B moves from slot 2 to 1. A stale slot
    // would make a later destroy empty someone else's entry.
    Internal::SqueezeHoles(order_, orderHoles_, [](Component& c, size_t i) { c.order_ = i; });
    Internal::SqueezeHoles(objects_, objectHoles_, [](SceneObject& o, size_t i) { o.objectSlot_ = i; });
}

} // namespace Engine
