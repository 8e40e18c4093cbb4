#pragma once
// The entry component of the first scene: the root of the running application. When it wakes
// it fills Settings and writes the start-up lines; when it starts it makes the managers and runs
// the start task (version check and content, UI root, hot-fix code, the game's "Start"); from
// then on it passes every frame, the back key, focus changes and the quit notification to the
// hot-fix code; when it is destroyed it disposes the managers.
#include <string>

#include "Engine/Scene/Component.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

namespace ZarnApp {

class Main : public Engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // The system-information text of the log: thirteen lines, each ending in "\r\n".
    static std::string LogSys();

    // Whether the start task has finished (the game's "Start" has run). For the host and
    // tests; nothing sets it back.
    bool IsStarted() const { return isStart; }

private:
    Zarn::Tasks::CTask<> StartTask();
    // Whether the hot-fix code may be called: start-up has finished and the host is alive.
    bool CanCallHotFix() const;

    bool isStart = false;
};

} // namespace ZarnApp
