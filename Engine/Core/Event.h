#pragma once
// A list of listeners that one call notifies in the order they were added. Adding hands out a
// token for removal; a listener may add or remove listeners (itself too) while it is notified:
// the call notifies the ones present when it began that are still there.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    uint64_t AddListener(Listener listener)
    {
        uint64_t token = next_++;
        listeners_.push_back({token, std::make_shared<Listener>(std::move(listener))});
        return token;
    }
    void RemoveListener(uint64_t token)
    {
        std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const
    {
        auto present = listeners_;
        for (const Entry& e : present) {
            bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                     [&e](const Entry& l) { return l.token == e.token; });
            if (still && *e.call)
                (*e.call)(args...);
        }
    }

private:
    struct Entry {
        uint64_t token;
        std::shared_ptr<Listener> call;
    };
    std::vector<Entry> listeners_;
    uint64_t next_ = 1;
};

} // namespace Engine
