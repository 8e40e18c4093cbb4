#pragma once
// Base of everything that lives in a scene, and the weak handle that reads as none once the
// object is destroyed.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Engine/Text/NullableHandle.h"

namespace Engine {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    void MarkDestroyed() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

class DestroyedObjectError : public std::logic_error {
public:
    DestroyedObjectError() : std::logic_error("The object has been destroyed or was never set") {}
};

// Weak handle to a scene object or component. Equal to none once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), life_(object ? object->Life() : nullptr) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(ptr_ ? other.Life() : nullptr)
    {
    }

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* o) const { return get() == o; }

private:
    T& Deref() const
    {
        T* p = get();
        if (!p)
            throw DestroyedObjectError();
        return *p;
    }

    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

// A handle reads as the object it points at, or "null" once the object is gone.
template <class T>
struct Text::IsNullableHandle<Ref<T>> : std::true_type {};

} // namespace Engine
