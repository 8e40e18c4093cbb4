#pragma once
// The body of a coroutine that returns a CTask: it owns the coroutine frame, and MoveNext runs
// the frame to its next suspension. Dropping the body destroys the frame.
#include <coroutine>
#include <utility>

namespace Zarn::Tasks::Internal {

class CoroutineBody {
public:
    CoroutineBody() = default;
    explicit CoroutineBody(std::coroutine_handle<> handle) : handle_(handle) {}
    CoroutineBody(CoroutineBody&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    CoroutineBody& operator=(CoroutineBody&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~CoroutineBody() { Destroy(); }

    void MoveNext()
    {
        // A frame that has reached its end is never resumed again.
        if (handle_ && !handle_.done())
            handle_.resume();
    }

private:
    void Destroy()
    {
        if (handle_)
            std::exchange(handle_, {}).destroy();
    }

    std::coroutine_handle<> handle_;
};

} // namespace Zarn::Tasks::Internal
