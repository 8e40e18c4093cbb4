#pragma once
// How native code (an SDK's own layer, on any thread) calls into the game: it names a scene
// object, a receiver and one text. The message is delivered on the main thread in the next
// frame's async phase, to the first component of the first active object of that name that
// has a receiver of that name. Component classes make their receivers known once, by name.
#include <functional>
#include <string>
#include <typeindex>

#include "Engine/Scene/Component.h"

namespace Engine {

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

private:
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
