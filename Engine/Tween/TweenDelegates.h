#pragma once
// The tweening module's callback kinds: step and completion callbacks, and the getter and
// setter of the property a tween drives. Tweens::To and Tween::OnComplete take them as they are.
#include "Engine/Core/Delegate.h"

namespace Engine {

struct TweenCallbackKind {
    static constexpr const char* name = "Engine.TweenCallback";
};
struct TweenGetterKind {
    static constexpr const char* name = "Engine.TweenGetter";
};
struct TweenSetterKind {
    static constexpr const char* name = "Engine.TweenSetter";
};

template <class... A>
using TweenCallback = NamedDelegate<TweenCallbackKind, void(A...)>;
template <class T>
using TweenGetter = NamedDelegate<TweenGetterKind, T()>;
template <class T>
using TweenSetter = NamedDelegate<TweenSetterKind, void(T)>;

} // namespace Engine
