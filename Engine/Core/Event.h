#pragma once
// A list of listeners that one call notifies in the order they were added. A listener is held
// by the connection Connect hands out, or, with AddListener, for as long as the list lives (a
// button's own handler). A listener may connect or disconnect listeners (itself too) while it is
// notified: the call notifies the ones present when it began that are still connected, and one
// connected during the call waits for the next.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/Connection.h"

namespace Engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    [[nodiscard]] Connection Connect(Listener listener) { return Connection(Add(std::move(listener))); }
    void AddListener(Listener listener) { Add(std::move(listener)); }
    void RemoveAllListeners()
    {
        for (const auto& e : entries_)
            e->connected = false;
        Sweep();
    }
    size_t listenerCount() const
    {
        size_t n = 0;
        for (const auto& e : entries_)
            n += e->connected;
        return n;
    }

    void Invoke(Args... args) const { Notify(/*withAdded=*/false, args...); }
    // The same, except that a listener connected during the call is notified in it too, after
    // the ones before it.
    void InvokeWithAdded(Args... args) const { Notify(/*withAdded=*/true, args...); }

private:
    struct Entry : ConnectionLink {
        explicit Entry(Listener listener) : call(std::move(listener)) {}
        Listener call;
    };
    struct Depth {
        explicit Depth(int& depth) : depth_(depth) { ++depth_; }
        ~Depth() { --depth_; }
        int& depth_;
    };

    void Notify(bool withAdded, Args... args) const
    {
        // Entries stay in place while a call runs (a disconnected one is only marked), so the
        // pass walks the list once, as it began or up to its end as it grows.
        size_t n = entries_.size();
        {
            Depth depth(invoking_);
            for (size_t i = 0; i < (withAdded ? entries_.size() : n); ++i) {
                Entry* e = entries_[i].get();
                if (e->connected && e->call)
                    e->call(args...);
            }
        }
        Sweep();
    }

    std::shared_ptr<Entry> Add(Listener listener)
    {
        Sweep();
        entries_.push_back(std::make_shared<Entry>(std::move(listener)));
        return entries_.back();
    }
    // Lets go of the disconnected listeners, when no call walks the list.
    void Sweep() const
    {
        if (invoking_ == 0)
            std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->connected; });
    }

    mutable std::vector<std::shared_ptr<Entry>> entries_;
    mutable int invoking_ = 0;
};

} // namespace Engine
