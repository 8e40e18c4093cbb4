#pragma once
// Pools of objects kept per concrete type. Pooled objects are never deleted: an object and
// the id of one of its uses may be held anywhere and checked at any time, so its memory must
// outlive every holder. Clear only drops idle objects from reach.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include <fmt/format.h>

namespace Zarn::Tasks::Internal {

// Marks whether an object is idle in its pool, so that a second release of one use is a
// no-op instead of a second copy on the stack.
class Poolable {
public:
    bool IsIdleInPool() const { return idleInPool_; }

private:
    template <class>
    friend class TypedPool;
    bool idleInPool_ = false;
};

// Objects dropped by Clear: unreachable for the pools, but kept alive for the process.
std::vector<const void*>& Graveyard();

template <class I>
class TypedPool {
public:
    TypedPool() = default;
    TypedPool(const TypedPool&) = delete;
    TypedPool& operator=(const TypedPool&) = delete;

    template <class T>
    T* Get()
    {
        ++liveCount;
        std::vector<I*>& stack = GetPool(typeid(T));
        if (stack.empty())
            return new T();
        T* object = static_cast<T*>(stack.back());
        stack.pop_back();
        object->idleInPool_ = false;
        return object;
    }

    // Gives an object back. An object that is already idle stays as it is.
    void Release(I* object)
    {
        if (!object || object->idleInPool_)
            return;
        --liveCount;
        object->idleInPool_ = true;
        GetPool(typeid(*object)).push_back(object);
    }

    void Clear()
    {
        for (Slot& slot : pools)
            for (I* object : slot.stack)
                Graveyard().push_back(object);
        pools.clear();
        last = 0;
    }

    std::string Report() const { return fmt::format("{}/{}", liveCount, IdleCount()); }

    int32_t LiveCount() const { return liveCount; }
    int32_t IdleCount() const
    {
        size_t n = 0;
        for (const Slot& slot : pools)
            n += slot.stack.size();
        return static_cast<int32_t>(n);
    }

    // Tests only: forget every use handed out so far.
    void ResetForTests()
    {
        Clear();
        liveCount = 0;
    }

private:
    struct Slot {
        const std::type_info* type;
        std::vector<I*> stack;
    };

    // A handful of concrete types per pool: a short list with the last hit first beats a hash.
    std::vector<I*>& GetPool(const std::type_info& type)
    {
        if (last < pools.size() && *pools[last].type == type)
            return pools[last].stack;
        for (size_t i = 0; i < pools.size(); ++i)
            if (*pools[i].type == type) {
                last = i;
                return pools[i].stack;
            }
        pools.push_back({&type, {}});
        last = pools.size() - 1;
        return pools.back().stack;
    }

    std::vector<Slot> pools;
    size_t last = 0;
    int32_t liveCount = 0;
};

} // namespace Zarn::Tasks::Internal
