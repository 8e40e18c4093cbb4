#pragma once
// A pool of one type, offered to the hot-fix code. Its objects are owned by the pool while
// idle and by the caller between Get and Release; Clear deletes the idle ones.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace Zarn::Tasks::Internal {

template <class T>
class Pool {
public:
    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() { Clear(); }

    T* Get()
    {
        ++liveCount;
        if (pool.empty())
            return new T();
        T* object = pool.back();
        pool.pop_back();
        return object;
    }

    // An object that is already idle stays as it is: a second copy on the stack would be
    // handed to two callers and deleted twice.
    void Release(T* object)
    {
        if (!object || std::find(pool.begin(), pool.end(), object) != pool.end())
            return;
        --liveCount;
        pool.push_back(object);
    }

    void Clear()
    {
        for (T* object : pool)
            delete object;
        pool.clear();
    }

    std::string Report() const { return fmt::format("{}/{}", liveCount, pool.size()); }

private:
    std::vector<T*> pool;
    int32_t liveCount = 0;
};

} // namespace Zarn::Tasks::Internal
