#pragma once
// The outcome of a fallible engine step: a value (nothing, for Result<void>) or an error text
// that says what failed, in words a log line can carry as it stands.
//
// The error rule of the engine and of the code above it:
// - Parsing, I/O and network steps return a Result: reading a stored or downloaded text or
//   file (JSON, manifests, bundles, templates, scenes, version and hash files, preferences,
//   images, signed images), writing a file, a request. The caller decides what the failure
//   becomes (a log line, a dialog, a failed operation); nothing is thrown to be caught again.
//   Callbacks that report an outcome take a Result too.
// - Exceptions are for a broken contract of the caller (a null where a reference is required,
//   a destroyed object used, an API used out of turn, the value of a failed Result taken) and
//   for the failures that the system's behaviour itself raises: the task runtime's errors, the
//   hot-fix entry calls and the interpreter domain, the JSON mapper and the text parsers game
//   code calls, a step that "fails because it is null". Inside one parse, the JSON mapper's
//   field readers raise Json::JsonError; the parse's entry point turns it into its Result
//   (Json::ReadOrFail), so it never leaves the parser.
// - std::optional means "none" (no stored file, no such key), never "failed".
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
