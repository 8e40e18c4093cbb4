#include "Engine/Core/AsyncOperation.h"

#include "Engine/Core/Log.h"

namespace Engine {

void AsyncOperation::AddCompleted(Handler handler)
{
    if (!handler)
        return;
    if (done_) {
        handler(*this);
        return;
    }
    completed_.push_back(std::move(handler));
}

void AsyncOperation::Complete()
{
    if (done_)
        return;
    done_ = true;
    progress_ = 1;
    // Keep the operation alive while its handlers run, and let a handler add another.
    auto self = weak_from_this().lock();
    auto handlers = std::move(completed_);
    completed_.clear();
    // One failing handler must not keep the event from the others (a waiting task among them).
    for (auto& h : handlers) {
        try {
            h(*this);
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

} // namespace Engine
