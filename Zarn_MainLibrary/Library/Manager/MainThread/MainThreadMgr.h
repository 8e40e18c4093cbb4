#pragma once
// The queue of actions that run on the main thread, once per frame. Any thread may queue an
// action; the frame's update runs what is queued in queue order, actions that a running action
// queues included, and then empties the queue. It is the hand-over point for work finished on
// other threads, so the queue is the one piece of framework state behind a lock.
#include <functional>
#include <mutex>
#include <vector>

#include "Zarn_MainLibrary/Library/Manager/BaseMgr.h"

namespace Zarn {

class MainThreadMgr : public BaseMgr<MainThreadMgr> {
public:
    MainThreadMgr() = default;

    // Appends the action to the queue; from any thread.
    void Invoke(std::function<void()> action);

    void Update() override { Execute(); }

protected:
    std::vector<std::function<void()>> delegates;

private:
    // Runs the queued actions, then empties the queue. An action that throws is logged and
    // the pass goes on with the next one, so every action runs exactly once.
    void Execute();

    std::mutex lock_;
};

} // namespace Zarn
