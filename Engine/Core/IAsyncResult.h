#pragma once
// The handle of an asynchronous operation that its starter holds and its completion callback
// is handed: whether it has completed, the state object its starter passed in, and whether it
// completed inside the call that started it.
#include <any>

namespace Engine {

class IAsyncResult {
public:
    virtual ~IAsyncResult() = default;
    virtual bool IsCompleted() const = 0;
    virtual std::any AsyncState() const = 0;
    virtual bool CompletedSynchronously() const = 0;
};

} // namespace Engine
