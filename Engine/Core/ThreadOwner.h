#pragma once
// The thread that owns an object's single-threaded entries, and the check that a call comes
// from it. A service that is made on its main thread keeps one and checks each entry that is
// the main thread's alone; a worker's state keeps one made on the worker. The check compares
// two thread ids; builds with assertions (debug and sanitizer trees) run it, release builds
// compile it out.
#include <thread>

#ifndef ZARN_THREAD_CHECKS
#ifdef NDEBUG
#define ZARN_THREAD_CHECKS 0
#else
#define ZARN_THREAD_CHECKS 1
#endif
#endif

namespace Engine {

class ThreadOwner {
public:
    // What a failed check does: it is told the entry that was called. The default writes the
    // entry to the standard error and aborts the process.
    using Handler = void (*)(const char* entry);

    static constexpr bool kChecked = ZARN_THREAD_CHECKS != 0;

    // Owned by the calling thread.
    ThreadOwner() = default;

    void AssertOwned(const char* entry) const
    {
#if ZARN_THREAD_CHECKS
        if (std::this_thread::get_id() != owner_)
            Violated(entry);
#else
        (void)entry;
#endif
    }

    // Tests: replaces what a failed check does; returns the handler it replaces. Null puts the
    // default back.
    static Handler SetHandler(Handler handler);

private:
    static void Violated(const char* entry);

    std::thread::id owner_ = std::this_thread::get_id();
};

} // namespace Engine
