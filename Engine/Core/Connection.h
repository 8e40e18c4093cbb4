#pragma once
// The hold a listener, a pump or a callback has on the list it is in. The list keeps the link;
// the connection is the one handle that cuts it: when it is destroyed, on Disconnect, or never
// if the list went first (the link then went with it). Move-only, so that one owner decides when
// the call stops, and a forgotten removal cannot leave a call into freed memory behind.
#include <memory>
#include <utility>

namespace Engine {

// The list's end of a connection: the list calls what the link holds while it is connected,
// and lets go of it once it is not.
struct ConnectionLink {
    bool connected = true;
};

class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<ConnectionLink> link) : link_(std::move(link)) {}
    ~Connection() { Disconnect(); }

    Connection(Connection&& other) noexcept : link_(std::move(other.link_)) {}
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            link_ = std::move(other.link_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The call is not made again, from now on (also when its list is being notified).
    void Disconnect()
    {
        if (auto link = link_.lock())
            link->connected = false;
        link_.reset();
    }
    bool connected() const
    {
        auto link = link_.lock();
        return link && link->connected;
    }

private:
    std::weak_ptr<ConnectionLink> link_;
};

} // namespace Engine
