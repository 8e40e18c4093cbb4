#pragma once
// How native code (an SDK's own layer, on any thread) calls into the game: it names a scene
// object, a receiver and one text. The message is delivered on the main thread in the next
// frame's Async phase, to the first component of the first active object of that name that
// has a receiver of that name. Component classes make their receivers known once, by name.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <typeindex>

#include "Engine/Core/Connection.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class FrameHooks;

class NativeMessages {
public:
    // Any thread.
    static void Send(std::string objectName, std::string receiver, std::string text);
    // Delivers what has arrived; the frame does this, tools and tests may too. How many ran.
    static size_t Deliver();

    template <class T>
    static void Register(std::string receiver, void (T::*method)(const std::string&))
    {
        Add(std::move(receiver), typeid(T), [method](Component& c, const std::string& text) {
            (static_cast<T&>(c).*method)(text);
        }, [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
    }
    template <class T>
    static void Register(std::string receiver, void (T::*method)())
    {
        Add(std::move(receiver), typeid(T), [method](Component& c, const std::string&) { (static_cast<T&>(c).*method)(); },
            [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
    }

    // Tests: drop what has not been delivered.
    static void ResetForTests();

    // The messages of one engine not yet delivered; the owner of the engine's services keeps
    // them, and hooks Deliver into the Async phase. The receivers are the process's: they are
    // registered as their libraries load.
    struct Queue {
        explicit Queue(FrameHooks& frame);
        struct Message {
            std::string objectName, receiver, text;
        };
        std::mutex mutex;
        std::deque<Message> messages;
        Connection deliver;
    };

private:
    static Queue& Pending();
    static void Add(std::string receiver, std::type_index type, std::function<void(Component&, const std::string&)> call,
        std::function<bool(Component&)> accepts);
};

} // namespace Engine

#define ZARN_RECEIVER_CONCAT2(a, b) a##b
#define ZARN_RECEIVER_CONCAT(a, b) ZARN_RECEIVER_CONCAT2(a, b)
// At namespace scope in the component's .cpp: the receiver `Name` calls Type::Method.
#define ZARN_REGISTER_RECEIVER(Type, Name, Method)                                                      \
    [[maybe_unused]] static const bool ZARN_RECEIVER_CONCAT(zarnRegisteredReceiver, __COUNTER__) =       \
        (::Engine::NativeMessages::Register<Type>(Name, Method), true)
