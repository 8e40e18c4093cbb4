#pragma once
// The outcome of a fallible engine step: a value (nothing, for Result<void>) or an error text
// that says what failed, in words a log line can carry as it stands. Every fallible step
// inside the engine reports this way; callbacks that report an outcome take a Result too.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace Engine {

// The failure side, so that `return Fail("...")` converts to any Result<T>.
struct Failure {
    std::string error;
};

inline Failure Fail(std::string error) { return Failure{std::move(error)}; }

class BadResultAccess : public std::logic_error {
public:
    explicit BadResultAccess(const std::string& error)
        : std::logic_error("A failed result has no value: " + error)
    {
    }
};

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Empty when the step succeeded.
    const std::string& error() const { return error_; }

    T& value() &
    {
        Check();
        return *value_;
    }
    const T& value() const&
    {
        Check();
        return *value_;
    }
    T&& value() &&
    {
        Check();
        return std::move(*value_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    template <class U>
    T value_or(U&& fallback) const&
    {
        return ok() ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

private:
    void Check() const
    {
        if (!value_)
            throw BadResultAccess(error_);
    }

    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : ok_(false), error_(std::move(failure.error)) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

using Status = Result<void>;

inline Status Ok() { return {}; }

} // namespace Engine
