#pragma once
// The body of a coroutine that returns a CTask: it owns the coroutine frame, and MoveNext runs
// the frame to its next suspension. Dropping the body destroys the frame.
#include <coroutine>
#include <utility>

namespace Zarn::Tasks::Internal {

class CoroutineBody {
public:
    CoroutineBody() = default;
    explicit CoroutineBody(std::coroutine_handle<> frame) : handle(frame) {}
    CoroutineBody(CoroutineBody&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    CoroutineBody& operator=(CoroutineBody&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~CoroutineBody() { Destroy(); }

    void MoveNext()
    {
        // A frame that has reached its end is never resumed again.
        if (handle && !handle.done())
            handle.resume();
    }

private:
    void Destroy()
    {
        if (handle)
            std::exchange(handle, {}).destroy();
    }

    std::coroutine_handle<> handle;
};

} // namespace Zarn::Tasks::Internal
