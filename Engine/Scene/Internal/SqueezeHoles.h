#pragma once
// The scene's lists (objects, update order, each object's children) free an entry in constant
// time by leaving a hole (null) where it was, and each entry knows its own slot.
#include <cstddef>
#include <vector>

namespace Engine::Internal {

// Squeezes the holes out of the list once they are at least half of it, keeping the order, and
// tells each entry its new slot. A squeeze moves no more entries than holes it removes, so
// freeing costs constant time on average however long the list is.
template <class List, class Renumber>
void SqueezeHoles(List& list, size_t& holes, Renumber renumber)
{
    if (holes == 0 || holes * 2 < list.size())
        return;
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i)
        renumber(*list[i], i);
    holes = 0;
}

} // namespace Engine::Internal
