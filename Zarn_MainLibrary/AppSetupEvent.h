#pragma once
// Start-up progress, reported to one listener that the hot-fix code assigns.
#include <cstdint>
#include <functional>

namespace Zarn {

class AppSetupEvent {
public:
    enum class ESetupStep : int32_t {
        StartSplash = 1,
        UpdateStart = 2,
        ReqResVersion = 3,
        ResUpdateDone = 4,
        UpdateDone = 5,
        InitResDone = 6,
        ShowLoginUI = 7,
        LoginDone = 8,
        ReqServerInfoDone = 9,
        ConnServerStar = 10,
        ConnServerDone = 11,
        PaleyrInfo = 12,
        PaleyrInfoNew = 21,
        GuideCG = 22,
        EnterGame = 30,
    };

    static inline std::function<void(ESetupStep)> SetpCallback;

    // Passes the step to the listener, if there is one; what the listener throws reaches the
    // caller.
    static void Step(ESetupStep step)
    {
        if (auto callback = SetpCallback)
            callback(step);
    }
};

} // namespace Zarn
