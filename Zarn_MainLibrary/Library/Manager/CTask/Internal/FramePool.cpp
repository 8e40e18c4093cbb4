#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

#include <new>

#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/RoutineNode.h"

namespace Zarn::Tasks::Internal {

void* FramePool::TakeNew(std::size_t size)
{
    std::size_t b = Bucket(size);
    if (b >= Buckets) {
        void* block = ::operator new(size);
        ++large;
        return block;
    }
    void* block = ::operator new(b * Granule);
    ++heap;
    ++owned;
    return block;
}

void FramePool::FreeLarge(void* block) noexcept
{
    --large;
    ::operator delete(block);
}

void FramePool::Drop()
{
    for (std::size_t b = 0; b < Buckets; ++b)
        while (Node* n = heads[b]) {
            ZARN_FRAME_UNPOISON(n, b * Granule);
            heads[b] = n->next;
            ::operator delete(n);
        }
    owned -= idle;
    idle = 0;
}

std::size_t FramePool::IdleCount() { return RoutineNode::Shared().stateMachinePool.Frames().Idle(); }

std::size_t FramePool::HeapCount() { return RoutineNode::Shared().stateMachinePool.Frames().heap; }

} // namespace Zarn::Tasks::Internal
