#pragma once
// Handle types that the text forms show as the value they point at, or "null" when they point
// at nothing. A room above marks its own handles by specialising the trait beside them.
#include <memory>
#include <type_traits>

namespace Engine::Text {

template <class T>
struct IsNullableHandle : std::false_type {};
template <class T>
struct IsNullableHandle<std::shared_ptr<T>> : std::true_type {};

} // namespace Engine::Text
