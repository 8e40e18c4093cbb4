/*
 * Carries text messages from native code to scene components. Send only queues a message under a
 * lock; Deliver, hooked into the Async phase of the frame, empties the queue and passes each
 * message to a receiver registered through Add. Messages without a matching object or component
 * are logged and dropped.
 */
#include "Engine/Platform/NativeMessages.h"

#include <deque>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/FrameHooks.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

struct Receiver {
    std::string name;
    std::type_index type;
    std::function<void(Component&, const std::string&)> call;
    std::function<bool(Component&)> accepts;
};

std::vector<Receiver>& Receivers()
{
    // Created on first use, so it exists however the static initialisers are ordered, and never
    // deleted, so it outlasts static destruction.
    static auto* receivers = new std::vector<Receiver>;   // registered from static initialisers
    return *receivers;
}

} // namespace

NativeMessages::Queue::Queue(FrameHooks& frame) : deliver(frame.Add(FramePhase::Async, [] { NativeMessages::Deliver(); })) {}

void NativeMessages::Add(std::string receiver, std::type_index type, std::function<void(Component&, const std::string&)> call,
    std::function<bool(Component&)> accepts)
{
    // Receivers register as their library loads, on the main thread.
    Receivers().push_back({std::move(receiver), type, std::move(call), std::move(accepts)});
}

void NativeMessages::Send(std::string objectName, std::string receiver, std::string text)
{
    Queue& q = Pending();
    std::lock_guard lock(q.mutex);
    q.messages.push_back({std::move(objectName), std::move(receiver), std::move(text)});
}

size_t NativeMessages::Deliver()
{
    Queue& q = Pending();
    std::deque<Queue::Message> taken;
    {
        std::lock_guard lock(q.mutex);
        // Taking the whole queue at once lets the handlers run without the lock. A handler that
        // calls Send therefore does not deadlock, and its message waits for the next Deliver.
        taken.swap(q.messages);
    }
    for (const Queue::Message& m : taken) {
        auto object = SceneObject::Find(m.objectName);
        if (!object) {
            Log::Warning(fmt::format("Native message {}: there is no active object {}", m.receiver, m.objectName));
            continue;
        }
        bool delivered = false;
        // One component at most gets the message: the first for which a receiver of that name
        // accepts it.
        for (const auto& component : object->GetComponents<Component>()) {
            for (const Receiver& r : Receivers())
                if (r.name == m.receiver && r.accepts(*component)) {
                    Component& target = *component;
                    Log::Guard([&] { r.call(target, m.text); });
                    delivered = true;
                    break;
                }
            if (delivered)
                break;
        }
        if (!delivered)
            Log::Warning(fmt::format("Native message {}: no component of {} receives it", m.receiver, m.objectName));
    }
    // Counts the messages taken from the queue, including those that found no receiver.
    return taken.size();
}

void NativeMessages::ResetForTests()
{
    Queue& q = Pending();
    std::lock_guard lock(q.mutex);
    q.messages.clear();
}

} // namespace Engine
