/*
 * Files each hooked call under its phase, wrapped in Log::Guard, and runs a phase's calls unless
 * that phase is already running.
 */
#include "Engine/Core/FrameHooks.h"

#include "Engine/Core/Log.h"

namespace Engine {

Connection FrameHooks::Add(FramePhase phase, std::function<void()> call)
{
    return Slot(phase).calls.Connect([call = std::move(call)] { Log::Guard(call); });
}

void FrameHooks::Run(FramePhase phase)
{
    Phase& p = Slot(phase);
    if (p.running)
        return;
    p.running = true;
    p.calls.InvokeWithAdded();
    p.running = false;
}

} // namespace Engine
