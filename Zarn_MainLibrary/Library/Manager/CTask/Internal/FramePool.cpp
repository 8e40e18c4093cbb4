#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

#include <new>

namespace Zarn::Tasks::Internal {

FramePool::Lists* FramePool::lists = nullptr;

FramePool::Lists& FramePool::State()
{
    if (!lists)
        lists = new Lists;
    return *lists;
}

void* FramePool::AllocateNew(std::size_t size)
{
    std::size_t b = Bucket(size);
    if (b >= Buckets)
        return ::operator new(size);
    Lists& s = State();
    if (Node* n = s.heads[b]) {
        ZARN_FRAME_UNPOISON(n, b * Granule);
        s.heads[b] = n->next;
        --s.idle;
        return n;
    }
    ++s.heap;
    return ::operator new(b * Granule);
}

void FramePool::FreeElsewhere(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (Bucket(size) >= Buckets) {
        ::operator delete(block);
        return;
    }
    State();
    Free(block, size);
}

std::size_t FramePool::IdleCount() { return State().idle; }

std::size_t FramePool::HeapCount() { return State().heap; }

} // namespace Zarn::Tasks::Internal
