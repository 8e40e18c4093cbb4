#pragma once
// The callback kind of the UI toolkit's events: what a button's click, a slider's value change
// or a toggle's flip calls. Event<A...>::AddListener takes one as it is.
#include "Engine/Core/Delegate.h"

namespace Engine {

struct UIActionKind {
    static constexpr const char* name = "Engine.UIAction";
};

template <class... A>
using UIAction = NamedDelegate<UIActionKind, void(A...)>;

} // namespace Engine
