#pragma once
// The pool of bodies: boxes of hand-written bodies per body type, and coroutine frames, which
// hold their own box, per frame size. Both count as the body pool's live and idle objects.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/StateMachineRef.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks::Internal {

class BodyPool : public TypedPool<IStateMachineRef> {
public:
    constexpr BodyPool() = default;

    void* TakeFrame(std::size_t size) { return frames.Take(size); }
    void GiveBackFrame(void* block, std::size_t size) noexcept { frames.GiveBack(block, size); }

    // The frames count themselves: the typed part counts the boxes only.
    int32_t LiveCount() const { return TypedPool::LiveCount() + static_cast<int32_t>(frames.Live()); }
    int32_t IdleCount() const { return TypedPool::IdleCount() + static_cast<int32_t>(frames.Idle()); }
    std::string Report() const { return FormatCounts(LiveCount(), IdleCount()); }
    void Clear()
    {
        TypedPool::Clear();
        frames.Drop();
    }
    void ResetForTests()
    {
        TypedPool::ResetForTests();
        frames.Drop();
        frames.ForgetLive();
    }
    const FramePool& Frames() const { return frames; }

private:
    FramePool frames;
};

} // namespace Zarn::Tasks::Internal
