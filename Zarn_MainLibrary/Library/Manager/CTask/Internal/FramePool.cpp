#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZARN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZARN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZARN_POISON(p, n) ((void)(p), (void)(n))
#define ZARN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Zarn::Tasks::Internal {
namespace {

constexpr std::size_t Granule = 16;
constexpr std::size_t MaxPooled = 64 * 1024;
constexpr std::size_t Buckets = MaxPooled / Granule + 1;

struct Node {
    Node* next;
};

struct Lists {
    Node* heads[Buckets] = {};
    std::size_t idle = 0;
    std::size_t heap = 0;
};

// Never destroyed: frames may be given back while the process shuts down.
[[gnu::const]] Lists& State()
{
    static Lists* lists = new Lists;
    return *lists;
}

std::size_t Bucket(std::size_t size) { return (size + Granule - 1) / Granule; }

} // namespace

void* FramePool::Allocate(std::size_t size)
{
    std::size_t b = Bucket(size);
    if (b >= Buckets)
        return ::operator new(size);
    Lists& s = State();
    if (Node* n = s.heads[b]) {
        ZARN_UNPOISON(n, b * Granule);
        s.heads[b] = n->next;
        --s.idle;
        return n;
    }
    ++s.heap;
    return ::operator new(b * Granule);
}

void FramePool::Free(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    std::size_t b = Bucket(size);
    if (b >= Buckets) {
        ::operator delete(block);
        return;
    }
    Lists& s = State();
    Node* n = static_cast<Node*>(block);
    n->next = s.heads[b];
    s.heads[b] = n;
    ++s.idle;
    // Keep the link readable, catch every other use of a given-back frame.
    ZARN_POISON(reinterpret_cast<char*>(n) + sizeof(Node), b * Granule - sizeof(Node));
}

std::size_t FramePool::IdleCount() { return State().idle; }

std::size_t FramePool::HeapCount() { return State().heap; }

} // namespace Zarn::Tasks::Internal
