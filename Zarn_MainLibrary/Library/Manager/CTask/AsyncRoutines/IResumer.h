#pragma once
// Something that lets a waiting body go on when it is told to.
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

// IResumer<> resumes without a value, IResumer<T> with one.
template <class T = void>
class IResumer : public IResumerBase {
public:
    virtual void Resume(T result) = 0;
    virtual void Reset() = 0;
    // The pooled resumer behind this interface, or none: only those can be awaited.
    virtual Internal::Resumer<T>* AsPooled() { return nullptr; }
};

template <>
class IResumer<void> : public IResumerBase {
public:
    virtual void Resume() = 0;
    virtual void Reset() = 0;
    virtual Internal::Resumer<void>* AsPooled() { return nullptr; }
};

} // namespace Zarn::Tasks
