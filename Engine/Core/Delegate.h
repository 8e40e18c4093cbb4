#pragma once
// Named delegate types. A callback kind is a std::function of one signature that is a type of
// its own, so two kinds with the same signature (a UI action and a tween callback, say) stay
// apart wherever code picks a conversion by type. Each is a std::function underneath, so every
// call that takes the bare function takes any kind of that signature.
#include <any>
#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

class IAsyncResult;

template <class Tag, class Signature>
class NamedDelegate;

template <class Tag, class R, class... A>
class NamedDelegate<Tag, R(A...)> : public std::function<R(A...)> {
public:
    using Signature = R(A...);
    using Function = std::function<R(A...)>;
    using Kind = Tag;

    NamedDelegate() = default;
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, NamedDelegate> && std::is_constructible_v<Function, F>)
    NamedDelegate(F&& f) : Function(std::forward<F>(f))
    {
    }
};

template <class T>
concept NamedDelegateType = requires {
    typename T::Signature;
    typename T::Kind;
} && std::is_base_of_v<typename T::Function, T>;

// The base library's delegate kinds.
struct PredicateKind {
    static constexpr const char* name = "Engine.Predicate";
};
struct ComparisonKind {
    static constexpr const char* name = "Engine.Comparison";
};
struct ThreadStartKind {
    static constexpr const char* name = "Engine.ThreadStart";
};
struct EventHandlerKind {
    static constexpr const char* name = "Engine.EventHandler";
};
struct AsyncCallbackKind {
    static constexpr const char* name = "Engine.AsyncCallback";
};

template <class T>
using Predicate = NamedDelegate<PredicateKind, bool(T)>;
// Negative, zero or positive as the first sorts before, with or after the second.
template <class T>
using Comparison = NamedDelegate<ComparisonKind, int(T, T)>;
using ThreadStart = NamedDelegate<ThreadStartKind, void()>;
// A handler of an event raised by `sender` (any object, or none) with the arguments `e`.
template <class EventArgs>
using EventHandler = NamedDelegate<EventHandlerKind, void(std::any sender, EventArgs& e)>;
// What runs when an asynchronous operation completes, handed the operation's result handle.
using AsyncCallback = NamedDelegate<AsyncCallbackKind, void(IAsyncResult&)>;

} // namespace Engine
