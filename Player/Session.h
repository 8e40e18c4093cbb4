#pragma once
// One run of the application on the simulated phone, as the player hosts it: the first scene,
// then frames until the game quits, the application leaves for an address it opened (the
// forced update's download page), or a frame or time limit passes. The player stands in for the
// person holding the phone: it answers each dialog of the start-up screen by pressing one of
// its buttons once the dialog has been open for a moment, and once the game has started and
// played for a while it presses the back key.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "App/Main.h"
#include "Engine/Core/Result.h"
#include "Engine/Scene/Object.h"
#include "Player/StartupScreen.h"

namespace Player {

struct SessionOptions {
    int frameLimit = 0;              // 0: no limit
    double secondsLimit = 0;         // of wall time; 0: no limit
    double fps = 60;                 // frames a second of wall time; 0: as fast as they go
    // The dialog button pressed: StartupScreen::ConfirmButton or CancelButton (the confirm
    // button where the dialog has no other).
    std::string answer = std::string(StartupScreen::ConfirmButton);
    double answerAfter = 0.6;        // seconds of frame time an open dialog waits for its answer
    // Seconds of frame time the game plays before the back key; none: the key is never pressed.
    std::optional<double> playSeconds = 1.5;
};

class Session {
public:
    // How a run ended. The application quits by one of several roads, which the player tells
    // apart for its last line.
    enum class End {
        Running,
        Played,         // the game started and the back key quit it
        Declined,       // before the game started, the player answered a question with cancel
        QuitByDialog,   // before the game started, a dialog's confirm button quit
        Quit,           // any other quit
        LeftForURL,
        FrameLimit,
        TimeLimit,
    };

    explicit Session(SessionOptions options);

    // Makes the first scene; its entry component wakes at once. Fails when the first scene
    // cannot be made.
    Engine::Status Launch();
    // Steps one frame and plays its part; false once the session has ended.
    bool Step();

    End end() const { return end_; }
    int frames() const { return frames_; }
    const Engine::Ref<ZarnApp::Main>& entry() const { return entry_; }
    // The text of an end, for the player's last line.
    static const char* Describe(End end);
    // The road of a quit: whether the game had started, whether the back key had been pressed
    // and released, and the name of the last dialog button pressed (empty: none).
    static End QuitRoad(bool started, bool backKeyPressed, std::string_view lastButton);
    // The run reached its end: the application quit or left for an address.
    static bool Finished(End end) { return end != End::Running && end != End::FrameLimit && end != End::TimeLimit; }

    // Told what the screen shows after every frame, and of every button the player presses.
    std::function<void(const StartupScreen&)> onFrame;
    std::function<void(const std::string& label)> onPressed;

private:
    void Answer(const StartupScreen& screen);
    void PlayBackKey();
    End CheckEnd() const;

    SessionOptions options_;
    Engine::Ref<ZarnApp::Main> entry_;
    End end_ = End::Running;
    int frames_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point nextFrame_;
    std::optional<float> dialogOpenSince_;
    bool answered_ = false;
    std::string lastButton_;
    std::optional<float> playingSince_;
    int backKey_ = 0;   // 0 not yet, 1 down, 2 released
};

} // namespace Player
