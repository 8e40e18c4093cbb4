#pragma once
// Something that lets a waiting body go on when it is told to.
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/TypedPool.h"

namespace Zarn::Tasks {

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
};

template <>
class IResumer<void> : public IResumerBase {
public:
    virtual void Resume() = 0;
    virtual void Reset() = 0;
};

} // namespace Zarn::Tasks
