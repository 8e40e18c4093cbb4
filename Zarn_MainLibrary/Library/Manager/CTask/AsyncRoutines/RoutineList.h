#pragma once
// RoutineList: a braced list of routines of any result types, taken by value, for the
// combinators. g++ 12 cannot keep the array behind a std::initializer_list in a coroutine
// frame ("array used as initializer"), so `co_await RoutineBase::WaitForAll({a, b})` needs a
// list without one. It holds at most Capacity routines; longer sequences go through the
// span forms of the combinators.
#include <cstddef>
#include <span>
#include <type_traits>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineRef.h"

namespace Zarn::Tasks {

class RoutineList {
public:
    static constexpr size_t Capacity = 16;

    template <class... R>
        requires(sizeof...(R) >= 1 && sizeof...(R) <= Capacity && (std::is_convertible_v<const R&, RoutineRef> && ...))
    RoutineList(const R&... routines) : items{RoutineRef(routines)...}, count(sizeof...(R))
    {
    }

    std::span<const RoutineRef> Span() const { return {items, count}; }

private:
    RoutineRef items[Capacity];
    size_t count;
};

} // namespace Zarn::Tasks
