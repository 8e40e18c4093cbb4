#pragma once
// Marks a class as a cross-binding adaptor offered to an interpreter domain. A mark, not a
// behaviour: a class carries it by deriving from it, so only classes can.
#include <type_traits>

namespace Zarn {

struct ILAdapterAttribute {};

template <class T>
inline constexpr bool IsILAdapter = std::is_base_of_v<ILAdapterAttribute, T>;

} // namespace Zarn
