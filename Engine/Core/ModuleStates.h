#pragma once
// The state of the engine's modules that ride the frame above the core services (input,
// per-object routines, tweens, the platform SDKs, the metadata runtime): the owner of the
// engine's services keeps one of each kind, made on first use (a module hooks itself into the
// frame as it is made), and lets go of them, the last made first, before its own services.
#include <memory>
#include <vector>

namespace Engine {

class ModuleStates {
public:
    static ModuleStates& I();

    template <class T>
    T& Get()
    {
        const void* key = &kKey<T>;
        for (const auto& slot : slots_)
            if (slot.key == key)
                return *static_cast<T*>(slot.state.get());
        // Made before it is listed: a state may ask for another one as it is made. A state
        // whose constructor is private names this class its friend.
        std::unique_ptr<T> state(new T());
        T& made = *state;
        slots_.push_back({key, Owned(state.release(), [](void* p) { delete static_cast<T*>(p); })});
        return made;
    }

    ModuleStates() = default;
    ~ModuleStates()
    {
        while (!slots_.empty())
            slots_.pop_back();
    }
    ModuleStates(const ModuleStates&) = delete;
    ModuleStates& operator=(const ModuleStates&) = delete;

private:
    template <class T>
    static constexpr char kKey = 0;
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        const void* key;
        Owned state;
    };
    std::vector<Slot> slots_;
};

} // namespace Engine
