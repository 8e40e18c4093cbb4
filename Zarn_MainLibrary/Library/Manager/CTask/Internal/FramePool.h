#pragma once
// Coroutine frames come and go at the rate of awaits. Their memory is kept on per-size free
// lists, so a steady-state await never reaches the heap. Taking and giving back a block of a
// size seen before is inline: it happens on every await. A frame holds its own body box, so
// these lists are the body pool's stacks for coroutine bodies (BodyPool.h adds their counts to
// its own).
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
    constexpr FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    void* Take(std::size_t size)
    {
        std::size_t b = Bucket(size);
        if (b < Buckets)
            if (Node* n = heads[b]) {
                ZARN_FRAME_UNPOISON(n, b * Granule);
                heads[b] = n->next;
                --idle;
                return n;
            }
        return TakeNew(size);
    }

    void GiveBack(void* block, std::size_t size) noexcept
    {
        std::size_t b = Bucket(size);
        if (b >= Buckets) [[unlikely]] {
            FreeLarge(block);
            return;
        }
        Node* n = static_cast<Node*>(block);
        n->next = heads[b];
        heads[b] = n;
        ++idle;
        // Keep the link readable, catch every other use of a given-back frame.
        ZARN_FRAME_POISON(reinterpret_cast<char*>(n) + sizeof(Node), b * Granule - sizeof(Node));
    }

    // Gives the idle blocks back to the heap: nothing holds a frame once it is destroyed.
    void Drop();
    std::size_t Idle() const { return idle; }
    // Frames in use: what the pool holds less what is idle, so that taking and giving back a
    // block count one number, the idle one.
    std::size_t Live() const { return owned + large - idle; }
    // Tests only: forget every frame handed out so far.
    void ForgetLive()
    {
        owned = idle;
        large = 0;
    }

    // Of the runtime's pool: blocks on the free lists (all sizes), and blocks ever taken from
    // the heap; tests and benchmarks watch them for growth.
    static std::size_t IdleCount();
    static std::size_t HeapCount();

private:
    static constexpr std::size_t Granule = 16;
    static constexpr std::size_t MaxPooled = 64 * 1024;
    static constexpr std::size_t Buckets = MaxPooled / Granule + 1;

    struct Node {
        Node* next;
    };

    static std::size_t Bucket(std::size_t size) { return (size + Granule - 1) / Granule; }
    // A block from the heap (rounded up to its bucket when it will be pooled).
    void* TakeNew(std::size_t size);
    void FreeLarge(void* block) noexcept;

    Node* heads[Buckets] = {};
    std::size_t idle = 0;
    std::size_t heap = 0;
    // Blocks of pooled sizes this pool holds (in use or idle), and large blocks in use.
    std::size_t owned = 0;
    std::size_t large = 0;
};

} // namespace Zarn::Tasks::Internal
