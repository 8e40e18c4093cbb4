#pragma once
// Pools of objects kept per concrete type. Pooled objects are never deleted: an object and
// the id of one of its uses may be held anywhere and checked at any time, so its memory must
// outlive every holder. Clear only drops idle objects from reach.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <fmt/format.h>

namespace Zarn::Tasks::Internal {

// Marks whether an object is idle in its pool, so that a second release of one use is a
// no-op instead of a second copy on the stack, remembers the stack it came from, so that
// giving it back needs no type lookup, and links it to the next idle object of that stack:
// taking and giving back are a few stores, and never grow a container.
class Poolable {
public:
    bool IsIdleInPool() const { return idleInPool; }

private:
    template <class>
    friend class TypedPool;
    const void* homePool = nullptr;
    void* homeStack = nullptr;
    Poolable* nextIdle = nullptr;
    bool idleInPool = false;
};

// Every object a pool ever made. Pooled objects are never deleted, and this keeps them
// reachable for the process while nobody holds them: dropped by Clear, or handed out and
// never given back (a resumer whose waiter was stopped).
std::vector<const void*>& KeptObjects();
// One counter for the whole process (not one per shared library), starting at 1.
uint64_t NextPoolSerial();

template <class I>
class TypedPool {
public:
    constexpr TypedPool() = default;
    TypedPool(const TypedPool&) = delete;
    TypedPool& operator=(const TypedPool&) = delete;

    template <class T>
    T* Get()
    {
        ++liveCount;
        Stack& stack = StackOf<T>();
        Poolable* top = stack.top;
        if (!top) [[unlikely]]
            return Make<T>(stack);
        stack.top = top->nextIdle;
        top->idleInPool = false;
        return static_cast<T*>(top);
    }

    // Gives an object back. An object that is already idle stays as it is.
    void Release(I* object)
    {
        if (!object || object->idleInPool)
            return;
        ReleaseInUse(object);
    }
    // The same for an object the caller knows to be in use.
    void ReleaseInUse(I* object)
    {
        if (object->homePool != this) [[unlikely]] {
            object->homePool = this;
            object->homeStack = &StackFor(typeid(*object));
        }
        ReleaseHome(object);
    }
    // The same for an object in use that this pool made: it goes back on the stack it came
    // from. For a runtime whose objects of this kind all come from one pool.
    void ReleaseHome(I* object)
    {
        assert(object->homePool == this);
        --liveCount;
        object->idleInPool = true;
        Stack& stack = *static_cast<Stack*>(object->homeStack);
        object->nextIdle = stack.top;
        stack.top = object;
    }

    // Drops every idle object from reach. The stacks themselves stay: objects in use still
    // name theirs.
    void Clear()
    {
        for (auto& stack : stacks)
            stack->top = nullptr;
        held = liveCount;
    }

    std::string Report() const { return FormatCounts(liveCount, IdleCount()); }

    int32_t LiveCount() const { return liveCount; }
    int32_t IdleCount() const { return held - liveCount; }

    // Tests only: forget every use handed out so far.
    void ResetForTests()
    {
        Clear();
        liveCount = 0;
        held = 0;
    }

protected:
    static std::string FormatCounts(int32_t live, int32_t idle) { return fmt::format("{}/{}", live, idle); }

private:
    // The idle objects of one concrete type, the one given back last on top.
    struct Stack {
        Poolable* top = nullptr;
    };
    struct Entry {
        const std::type_info* type;
        Stack* stack;
    };

    // The first object of its type, or one more because the stack ran out.
    template <class T>
    [[gnu::noinline]] T* Make(Stack& stack)
    {
        ++held;
        T* object = new T();
        KeptObjects().push_back(object);
        object->homePool = this;
        object->homeStack = &stack;
        return object;
    }

    // The stack of one concrete type, remembered per type for the last pool that asked (by
    // serial, which no other pool ever has). Main thread only, like the whole runtime.
    template <class T>
    Stack& StackOf()
    {
        // No pool has this serial: a pool takes its serial when it first looks a type up.
        static uint64_t cachedPool = ~uint64_t{0};
        static Stack* cachedStack = nullptr;
        if (cachedPool != serial) [[unlikely]] {
            cachedStack = &StackFor(typeid(T));
            cachedPool = serial;
        }
        return *cachedStack;
    }


    // A handful of concrete types per pool. One type may show up under more than one
    // type_info object (one per shared library); each is an alias of the same stack.
    Stack& StackFor(const std::type_info& type)
    {
        if (serial == 0)
            serial = NextPoolSerial();
        for (const Entry& e : index)
            if (e.type == &type)
                return *e.stack;
        for (const Entry& e : index)
            if (*e.type == type) {
                index.push_back({&type, e.stack});
                return *e.stack;
            }
        stacks.push_back(std::make_unique<Stack>());
        index.push_back({&type, stacks.back().get()});
        return *stacks.back();
    }

    // Taken at the first lookup, so that a pool can be constant-initialized.
    uint64_t serial = 0;
    std::vector<Entry> index;
    std::vector<std::unique_ptr<Stack>> stacks;  // never freed while the pool lives
    int32_t liveCount = 0;
    // Objects this pool answers for: the ones handed out and the ones idle on its stacks (Clear
    // drops the idle ones). What is not handed out is idle, so giving out and taking back
    // count one number each.
    int32_t held = 0;
};

} // namespace Zarn::Tasks::Internal
