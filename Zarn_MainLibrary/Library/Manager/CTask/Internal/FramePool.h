#pragma once
// Coroutine frames come and go at the rate of awaits. Their memory is kept on per-size free
// lists for the life of the process, so a steady-state await never reaches the heap.
#include <cstddef>

namespace Zarn::Tasks::Internal {

class FramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
    // Blocks on the free lists (all sizes); tests and benchmarks watch it for growth.
    static std::size_t IdleCount();
    // Blocks ever taken from the heap.
    static std::size_t HeapCount();
};

} // namespace Zarn::Tasks::Internal
