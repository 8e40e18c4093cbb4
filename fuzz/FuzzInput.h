#pragma once
// What every fuzz target shares: the input as text or bytes, a quiet log, and the check that
// stops a run when a property fails (an escaped exception stops it by itself).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "Engine/Core/Log.h"

namespace Fuzz {

inline std::string_view Text(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, size}; }

// Error lines of refused inputs would only slow the run down.
inline void QuietLog()
{
    Engine::Log::SetSink([](Engine::LogType, const std::string&) {});
}

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

} // namespace Fuzz

#define FUZZ_QUIET_LOG                                                    \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                    \
    {                                                                     \
        ::Fuzz::QuietLog();                                               \
        return 0;                                                         \
    }
