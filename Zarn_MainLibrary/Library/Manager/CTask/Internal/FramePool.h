#pragma once
// Coroutine frames come and go at the rate of awaits. Their memory is kept on per-size free
// lists for the life of the process, so a steady-state await never reaches the heap. Taking
// and giving back a block of a size seen before is inline: it happens on every await.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZARN_FRAME_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZARN_FRAME_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZARN_FRAME_POISON(p, n) ((void)(p), (void)(n))
#define ZARN_FRAME_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Zarn::Tasks::Internal {

class FramePool {
public:
    static void* Allocate(std::size_t size)
    {
        std::size_t b = Bucket(size);
        if (b < Buckets)
            if (Lists* s = lists)
                if (Node* n = s->heads[b]) {
                    ZARN_FRAME_UNPOISON(n, b * Granule);
                    s->heads[b] = n->next;
                    --s->idle;
                    return n;
                }
        return AllocateNew(size);
    }

    static void Free(void* block, std::size_t size) noexcept
    {
        std::size_t b = Bucket(size);
        if (!block || b >= Buckets || !lists) {
            FreeElsewhere(block, size);
            return;
        }
        Lists& s = *lists;
        Node* n = static_cast<Node*>(block);
        n->next = s.heads[b];
        s.heads[b] = n;
        ++s.idle;
        // Keep the link readable, catch every other use of a given-back frame.
        ZARN_FRAME_POISON(reinterpret_cast<char*>(n) + sizeof(Node), b * Granule - sizeof(Node));
    }

    // Blocks on the free lists (all sizes); tests and benchmarks watch it for growth.
    static std::size_t IdleCount();
    // Blocks ever taken from the heap.
    static std::size_t HeapCount();

private:
    static constexpr std::size_t Granule = 16;
    static constexpr std::size_t MaxPooled = 64 * 1024;
    static constexpr std::size_t Buckets = MaxPooled / Granule + 1;

    struct Node {
        Node* next;
    };
    struct Lists {
        Node* heads[Buckets] = {};
        std::size_t idle = 0;
        std::size_t heap = 0;
    };

    static std::size_t Bucket(std::size_t size) { return (size + Granule - 1) / Granule; }
    // A block from the heap (rounded up to its bucket when it will be pooled).
    static void* AllocateNew(std::size_t size);
    // A block too large to pool goes back to the heap; the first frame ever given back makes
    // the lists.
    static void FreeElsewhere(void* block, std::size_t size) noexcept;
    static Lists& State();

    // Never destroyed: frames may be given back while the process shuts down. Set by the
    // first use.
    static Lists* lists;
};

} // namespace Zarn::Tasks::Internal
