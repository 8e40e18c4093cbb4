/*
 * Runs the application frame by frame and plays the user's part until an end is found. Launch
 * comes first, as it sets the clocks and the entry component that Step relies on. Each Step runs
 * one frame, reads the screen, may press a dialog button or the back key, and checks for an end
 * last. Once an end is set, further Steps do nothing.
 */
#include "Player/Session.h"

#include <thread>

#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Input/InputSimulator.h"
#include "Engine/Scene/Runtime.h"
#include "Engine/UI/Text.h"
#include "Player/FirstScene.h"

namespace Player {

Session::Session(SessionOptions options) : options_(std::move(options)) {}

Engine::Status Session::Launch()
{
    started_ = std::chrono::steady_clock::now();
    // The first Step does not wait, since its beat is already due.
    nextFrame_ = started_;
    auto entry = LoadFirstScene();
    if (!entry)
        return Engine::Fail(entry.error());
    entry_ = *entry;
    return Engine::Ok();
}

bool Session::Step()
{
    if (end_ != End::Running)
        return false;
    if (options_.fps > 0) {
        std::this_thread::sleep_until(nextFrame_);
        nextFrame_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / options_.fps));
        // A frame that ran long moves the beat on instead of being made up for in a burst.
        if (auto now = std::chrono::steady_clock::now(); nextFrame_ < now)
            nextFrame_ = now;
    }
    Engine::Runtime::I().Step();
    ++frames_;
    auto screen = StartupScreen::Read();
    if (onFrame)
        onFrame(screen);
    Answer(screen);
    PlayBackKey();
    end_ = CheckEnd();
    return end_ == End::Running;
}

void Session::Answer(const StartupScreen& screen)
{
    if (!screen.dialog || !screen.dialog->open) {
        // A closed dialog restarts the wait, but only an absent one allows another answer.
        dialogOpenSince_.reset();
        if (!screen.dialog)
            answered_ = false;
        return;
    }
    float now = Engine::Time::unscaledTime();
    if (!dialogOpenSince_)
        dialogOpenSince_ = now;
    // With answerAfter at 0.5, a dialog first seen open at 10.0 is pressed on the first frame at
    // 10.5 or later.
    if (answered_ || now - *dialogOpenSince_ < options_.answerAfter)
        return;
    std::string name = options_.answer;
    auto button = StartupScreen::DialogButton(name);
    if (!button) {
        // The name changes with the button, so when cancel was asked for but only confirm exists,
        // a quit before the start counts as QuitByDialog, not Declined.
        name = std::string(StartupScreen::ConfirmButton);
        button = StartupScreen::DialogButton(name);
    }
    if (!button)
        return;
    // Recorded before Press, so the state is already in place for whatever the press sets off.
    answered_ = true;
    lastButton_ = name;
    std::string label = options_.answer;
    for (auto&& text : button->gameObject().GetComponentsInChildren<Engine::UI::Text>()) {
        label = text->text();
        break;
    }
    if (onPressed)
        onPressed(label);
    button->Press();
}

void Session::PlayBackKey()
{
    using Engine::Input::InputSimulator;
    using Engine::Input::KeyCode;
    if (!options_.playSeconds || backKey_ == 2 || !entry_ || !entry_->IsStarted())
        return;
    float now = Engine::Time::unscaledTime();
    if (!playingSince_)
        playingSince_ = now;
    // The release waits for a later Step, so the runtime runs a frame with the key down. It comes
    // before CheckEnd, so a quit during that frame already counts as Played.
    if (backKey_ == 1) {
        InputSimulator::KeyUp(KeyCode::Escape);
        backKey_ = 2;
    } else if (now - *playingSince_ >= *options_.playSeconds) {
        InputSimulator::KeyDown(KeyCode::Escape);
        backKey_ = 1;
    }
}

Session::End Session::CheckEnd() const
{
    // A quit outranks an opened address, and both outrank the limits, so quitting on the last
    // allowed frame is still reported as a quit.
    if (Engine::Runtime::I().quitting())
        return QuitRoad(entry_ && entry_->IsStarted(), backKey_ == 2, lastButton_);
    if (!Engine::Device::openedURLs().empty())
        return End::LeftForURL;
    if (options_.frameLimit > 0 && frames_ >= options_.frameLimit)
        return End::FrameLimit;
    if (options_.secondsLimit > 0 &&
        std::chrono::steady_clock::now() - started_ >= std::chrono::duration<double>(options_.secondsLimit))
        return End::TimeLimit;
    return End::Running;
}

Session::End Session::QuitRoad(bool started, bool backKeyPressed, std::string_view lastButton)
{
    // Once the game has started, the last dialog button no longer matters.
    if (started)
        return backKeyPressed ? End::Played : End::Quit;
    if (lastButton == StartupScreen::CancelButton)
        return End::Declined;
    if (lastButton == StartupScreen::ConfirmButton)
        return End::QuitByDialog;
    return End::Quit;
}

const char* Session::Describe(End end)
{
    switch (end) {
    case End::Running: return "running";
    case End::Played: return "the game played and the back key quit it";
    case End::Declined: return "the download was declined and the game quit";
    case End::QuitByDialog: return "a dialog's button quit the application before the game started";
    case End::Quit: return "the application quit";
    case End::LeftForURL: return "the application opened an address and left the game";
    case End::FrameLimit: return "stopped at the frame limit";
    case End::TimeLimit: return "stopped at the time limit";
    }
    return "?";
}

} // namespace Player
