#include "Engine/Platform/NativeMessages.h"

#include <deque>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {

struct Receiver {
    std::string name;
    std::type_index type;
    std::function<void(Component&, const std::string&)> call;
    std::function<bool(Component&)> accepts;
};

struct Message {
    std::string objectName, receiver, text;
};

struct State {
    std::mutex mutex;
    std::deque<Message> queue;
    std::vector<Receiver> receivers;   // registered at load, read on the main thread
    uint64_t pump = 0;
};

State& Shared()
{
    static State* state = new State;   // receivers register from static initialisers
    return *state;
}

void EnsurePump()
{
    State& s = Shared();
    if (!s.pump)
        s.pump = Runtime::I().AddServicePump(FramePhase::Async, [] { NativeMessages::Deliver(); });
}

} // namespace

void NativeMessages::Add(std::string receiver, std::type_index type, std::function<void(Component&, const std::string&)> call,
    std::function<bool(Component&)> accepts)
{
    // Receivers register as their library loads, on the main thread: the frame delivers from
    // then on.
    EnsurePump();
    Shared().receivers.push_back({std::move(receiver), type, std::move(call), std::move(accepts)});
}

void NativeMessages::Send(std::string objectName, std::string receiver, std::string text)
{
    std::lock_guard lock(Shared().mutex);
    Shared().queue.push_back({std::move(objectName), std::move(receiver), std::move(text)});
}

size_t NativeMessages::Deliver()
{
    EnsurePump();
    std::deque<Message> taken;
    {
        std::lock_guard lock(Shared().mutex);
        taken.swap(Shared().queue);
    }
    for (const Message& m : taken) {
        auto object = SceneObject::Find(m.objectName);
        if (!object) {
            Log::Warning(fmt::format("Native message {}: there is no active object {}", m.receiver, m.objectName));
            continue;
        }
        bool delivered = false;
        for (const auto& component : object->GetComponents<Component>()) {
            for (const Receiver& r : Shared().receivers)
                if (r.name == m.receiver && r.accepts(*component)) {
                    Component& target = *component;
                    Runtime::Guard([&] { r.call(target, m.text); });
                    delivered = true;
                    break;
                }
            if (delivered)
                break;
        }
        if (!delivered)
            Log::Warning(fmt::format("Native message {}: no component of {} receives it", m.receiver, m.objectName));
    }
    return taken.size();
}

void NativeMessages::ResetForTests()
{
    std::lock_guard lock(Shared().mutex);
    Shared().queue.clear();
}

} // namespace Engine
