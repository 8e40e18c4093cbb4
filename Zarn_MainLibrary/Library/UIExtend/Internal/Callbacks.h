#pragma once
// Calling a widget's callback field: nothing when it is unset, and a copy is called, so that a
// callback may replace or clear its own field.
#include <utility>

namespace UIExtendInternal {

template <class Field, class... Args>
void Call(const Field& field, Args&&... args)
{
    if (Field call = field)
        call(std::forward<Args>(args)...);
}

} // namespace UIExtendInternal
