#pragma once
// Where a task, or a resumer resumed before anybody waits, keeps its result: a value of T, or
// nothing at all for a task without a result. Everything that carries a result is written
// once over this, for both kinds.
#include <utility>

namespace Zarn::Tasks::Internal {

template <class T>
class ResultStorage {
public:
    template <class U>
    void Store(U&& value)
    {
        result = std::forward<U>(value);
    }
    const T& Get() const { return result; }
    // Hands the result over and keeps the default value.
    void MoveTo(ResultStorage& other) { other.result = Take(); }
    T Take() { return std::exchange(result, T{}); }
    void Clear() { result = T{}; }

private:
    T result{};
};

template <>
class ResultStorage<void> {
public:
    void Store() {}
    void Get() const {}
    void MoveTo(ResultStorage&) {}
    void Clear() {}
};

} // namespace Zarn::Tasks::Internal
