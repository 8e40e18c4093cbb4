#include "Zarn_MainLibrary/Library/Manager/MainThread/MainThreadMgr.h"

#include <exception>
#include <utility>

#include "Engine/Core/Log.h"

namespace Zarn {

void MainThreadMgr::Invoke(std::function<void()> action)
{
    std::lock_guard hold(lock_);
    delegates.push_back(std::move(action));
}

void MainThreadMgr::Execute()
{
    std::unique_lock hold(lock_);
    if (delegates.empty())
        return;
    // The length is read again before each action, so what a running action (or another
    // thread) appends runs in this pass, after the others. The last length test and the
    // emptying share one hold of the lock: an action appended then runs now or next frame,
    // never not at all.
    for (size_t i = 0; i < delegates.size(); ++i) {
        // A copy, so the action may append (and so move the list) while it runs.
        auto action = delegates[i];
        hold.unlock();
        try {
            if (action)
                action();
        } catch (...) {
            Engine::Log::Exception(std::current_exception());
        }
        hold.lock();
    }
    delegates.clear();
}

} // namespace Zarn
