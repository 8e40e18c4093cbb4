#pragma once
// The entries whose thread check fails while a test's calls run; the checks report instead of
// aborting meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/ThreadOwner.h"

namespace NetTest {

inline std::vector<std::string> CaughtThreadChecks(const std::function<void()>& calls)
{
    static std::vector<std::string> caught;
    caught.clear();
    auto previous = Engine::ThreadOwner::SetHandler([](const char* entry) { caught.emplace_back(entry); });
    calls();
    Engine::ThreadOwner::SetHandler(previous);
    return caught;
}

} // namespace NetTest
