#pragma once
// An engine asynchronous operation: a done flag, a progress value and a completed event that
// is raised once, on the main thread. Operations are shared: whoever registered a handler
// keeps the operation alive until the event.
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using Handler = std::function<void(AsyncOperation&)>;

    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }

    // Adds a handler of the completed event. On an operation that has already completed the
    // handler runs at once, inside this call.
    void AddCompleted(Handler handler);

    // Producer side: progress, then completion (raises the event once; later calls do nothing).
    void SetProgress(float value) { progress_ = value; }
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<Handler> completed_;
};

// An object a body can wait on for as long as it reports that it keeps waiting.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool keepWaiting() = 0;
};

} // namespace Engine
