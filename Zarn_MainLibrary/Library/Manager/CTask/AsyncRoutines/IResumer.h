#pragma once
// IResumer: something that lets a waiting body go on when it is told to. IResumer<> resumes
// without a value, IResumer<T> with one.
//
// When it runs: a body awaits the resumer, and whoever holds it calls Resume, on the main
// thread; the waiting body goes on inside that call.
//
// Known limitation: only the pooled resumers from RoutineBase::GetResumer can be awaited; any
// other implementation (such as the routine manager's next-frame entry) is resumed by its
// owner only.
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks {

namespace Internal {
template <class T>
class Resumer;
} // namespace Internal

// The element type of the resumer pool.
class IResumerBase : public Internal::Poolable {
public:
    virtual ~IResumerBase() = default;
};

namespace Internal {

// What the resumer interfaces of every result type share.
template <class T>
class ResumerInterface : public IResumerBase {
public:
    virtual void Reset() = 0;
    // The pooled resumer behind this interface, or none: only those can be awaited. A plain
    // field, set by the pooled resumer itself, so that every await of a resumer reads it
    // without a call.
    Resumer<T>* AsPooled() const { return pooled; }

protected:
    Resumer<T>* pooled = nullptr;
};

} // namespace Internal

template <class T = void>
class IResumer : public Internal::ResumerInterface<T> {
public:
    virtual void Resume(T result) = 0;
};

template <>
class IResumer<void> : public Internal::ResumerInterface<void> {
public:
    virtual void Resume() = 0;
};

} // namespace Zarn::Tasks
