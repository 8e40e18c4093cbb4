// zarn-player: runs the application on a simulated phone. It makes the device from the
// options, builds the first scene and steps frames until the game quits, the application leaves
// for an address it opened, or a limit passes; the terminal shows the start-up screen and the log
// as they change.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Result.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Platform/PlayerPrefs.h"
#include "Engine/Scene/Runtime.h"
#include "Player/FirstScene.h"
#include "Player/Session.h"
#include "Player/TerminalView.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"

namespace {

// Printed as it stands, and nothing checks it against the parser. Defaults named here are set
// elsewhere, such as the 120 seconds in main and the platform, network and language in Options, so
// change both together.
constexpr const char* Help = R"(usage: zarn-player [options]

Runs the application on a simulated phone until the game quits, the application
leaves for an address it opened, or a limit passes. The player answers each dialog
of the start-up screen by pressing a button, and presses the back key once the game
has played for a while.

the phone:
  --data FOLDER       the app's data folder (default: device-data beside the player)
  --platform NAME     Android (the default) or IPhonePlayer
  --network KIND      wifi (the default), carrier or none
  --language NAME     the system language (default English): ChineseSimplified,
                      Arabic, French, ...
the build:
  --server URL        the server the build's profile asks, ending in "/"
                      (default: the address the profile has)
  --debug             start in debug mode (the stored debug switch on), so the
                      game's own log shows
the player:
  --answer BUTTON     confirm (the default) or cancel: the button pressed in dialogs
  --play SECONDS      how long the game plays before the back key (default 1.5);
                      "never" leaves the key alone
  --frames N          stop after N frames
  --seconds S         stop after S seconds (default 120)
  --fps N             frames a second (default 60; 0: as fast as they go)
  --step S            every frame lasts S seconds of frame time (default: the clock)
  --view KIND         live (the default on a terminal that moves its cursor),
                      plain (one line per change with its frame and time, the
                      default otherwise: a pipe, a file, TERM=dumb) or none;
                      NO_COLOR set to a non-empty text turns colour off
exit status: 0 when the game quit or the application left for an address, 3 when a
limit stopped it, 2 for bad options, 1 when the player could not run.
)";

// Holds the whole command line before any of it is applied. An empty data or view means the option
// was not given, and an unset server or step leaves the profile's address or the running clock
// alone.
struct Options {
    Player::SessionOptions session;
    std::string data;
    std::optional<std::string> server;
    Engine::RuntimePlatform platform = Engine::RuntimePlatform::Android;
    Engine::NetworkReachability network = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    Engine::SystemLanguage language = Engine::SystemLanguage::English;
    bool debug = false;
    std::optional<double> step;
    std::string view;
};

// Writes to stderr, which keeps the message out of piped output, and returns the exit status so
// that main can return the call directly.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "zarn-player: %s\n(zarn-player --help shows the options)\n", problem.c_str());
    return 2;
}

bool ParseNumber(const char* text, double low, double high, double& out)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // strtod leaves end at the first character it did not read, so "5s" is refused, as is an empty
    // text. Writing !(v >= low) instead of v < low also refuses NaN, which compares false with
    // everything. On failure out keeps its old value.
    if (!text[0] || *end || !(v >= low) || v > high)
        return false;
    out = v;
    return true;
}

bool ParseLanguage(std::string_view name, Engine::SystemLanguage& out)
{
    // Relies on the enum running from 0 with Vietnamese as its last value; a language added after
    // it would not be found. The name must match ToText exactly, so "french" is refused where
    // "French" is taken.
    for (int i = 0; i <= static_cast<int>(Engine::SystemLanguage::Vietnamese); ++i) {
        auto language = static_cast<Engine::SystemLanguage>(i);
        if (name == Engine::ToText(language)) {
            out = language;
            return true;
        }
    }
    return false;
}

// Takes one option and its value; fails with the problem.
Engine::Status Take(Options& o, std::string_view arg, const char* value)
{
    // value is never null here, because main calls Take only when another argument follows. It may
    // be empty, though, so the branches must cope with "".
    double number = 0;
    auto bad = [&] { return Engine::Fail(std::string("bad value for ") + std::string(arg) + ": " + value); };
    if (arg == "--data") {
        // An empty folder is refused because main reads an empty data as a request for the default
        // folder.
        if (!value[0])
            return bad();
        o.data = value;
    } else if (arg == "--server") {
        o.server = value;
    } else if (arg == "--platform") {
        if (std::string_view(value) == "Android")
            o.platform = Engine::RuntimePlatform::Android;
        else if (std::string_view(value) == "IPhonePlayer")
            o.platform = Engine::RuntimePlatform::IPhonePlayer;
        else
            return bad();
    } else if (arg == "--network") {
        std::string_view v = value;
        if (v == "wifi")
            o.network = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
        else if (v == "carrier")
            o.network = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
        else if (v == "none")
            o.network = Engine::NetworkReachability::NotReachable;
        else
            return bad();
    } else if (arg == "--language") {
        if (!ParseLanguage(value, o.language))
            return bad();
    } else if (arg == "--answer") {
        std::string_view v = value;
        if (v == "confirm")
            o.session.answer = std::string(Player::StartupScreen::ConfirmButton);
        else if (v == "cancel")
            o.session.answer = std::string(Player::StartupScreen::CancelButton);
        else
            return bad();
    } else if (arg == "--play") {
        // Tested before the number, since ParseNumber would refuse the word. Clearing the optional
        // is what expresses "no back key"; 0 remains an ordinary number of seconds.
        if (std::string_view(value) == "never")
            o.session.playSeconds.reset();
        else if (ParseNumber(value, 0, 86400, number))
            o.session.playSeconds = number;
        else
            return bad();
    } else if (arg == "--frames") {
        if (!ParseNumber(value, 1, 1e8, number))
            return bad();
        // The upper limit of 1e8 keeps the cast within a 32-bit int. A fraction is cut off: 2.9
        // gives 2 frames.
        o.session.frameLimit = static_cast<int>(number);
    } else if (arg == "--seconds") {
        if (!ParseNumber(value, 0.001, 86400, o.session.secondsLimit))
            return bad();
    } else if (arg == "--fps") {
        if (!ParseNumber(value, 0, 1000, o.session.fps))
            return bad();
    } else if (arg == "--step") {
        if (!ParseNumber(value, 1e-6, 10, number) || number <= 0)
            return bad();
        o.step = number;
    } else if (arg == "--view") {
        std::string_view v = value;
        if (v != "live" && v != "plain" && v != "none")
            return bad();
        // Only the word is kept here. main turns it into a mode later, because the default depends
        // on the terminal.
        o.view = value;
    } else {
        // An unknown option lands here only when something follows it; as the last argument it is
        // reported by main as having no value.
        return Engine::Fail("unexpected argument: " + std::string(arg));
    }
    return Engine::Ok();
}

std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    // The link leads to the real executable, so the folder is right even when the player is
    // started through PATH or a symbolic link. If it cannot be read, the current folder stands in.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The player ships its built-in resources and streaming data beside the executable, as a build
// folder has them; an installed player finds them in its data folder (share/zarn/ of the prefix).
std::filesystem::path ShippedFolder(const std::filesystem::path& executableFolder)
{
    std::error_code ec;
    // With ec passed, a failed check does not throw but counts as "not a directory", which selects
    // the installed layout.
    if (std::filesystem::is_directory(executableFolder / "Resources", ec))
        return executableFolder;
    // Folds the ".." steps without touching the disk: /usr/bin/../share/zarn becomes
    // /usr/share/zarn.
    return (executableFolder / ZARN_BIN_TO_DATA).lexically_normal();
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    // Set before the arguments are read, so that --seconds can replace it.
    o.session.secondsLimit = 120;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Help, stdout);
            return 0;
        }
        // Takes no value, so it must be handled before the code below, which consumes the next
        // argument as one.
        if (arg == "--debug") {
            o.debug = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage(std::string(arg).starts_with("--") ? "no value for " + std::string(arg)
                                                            : "unexpected argument: " + std::string(arg));
        // The ++i steps over the value: "--fps 30" uses two arguments. When an option is repeated,
        // the last one wins. Parsing stops at the first problem, before the device has been
        // touched.
        if (auto taken = Take(o, arg, argv[++i]); !taken)
            return Usage(taken.error());
    }
    auto style = Player::TerminalView::StyleFor(::isatty(STDOUT_FILENO), std::getenv("TERM"), std::getenv("NO_COLOR"));
    // --view replaces the mode alone; colour still follows NO_COLOR. "none" needs no case, as the
    // style then goes unused.
    if (o.view == "live")
        style.mode = Player::TerminalView::Mode::Live;
    else if (o.view == "plain")
        style.mode = Player::TerminalView::Mode::Plain;

    auto folder = ExecutableFolder();
    auto profile = Engine::DeviceProfile::ForDataFolder(o.data.empty() ? (folder / "device-data").string() : o.data);
    auto shipped = ShippedFolder(folder);
    profile.resourcesFolder = (shipped / "Resources").string();
    profile.streamingAssetsPath = (shipped / "StreamingAssets").string();
    profile.platform = o.platform;
    profile.internetReachability = o.network;
    profile.systemLanguage = o.language;
    // The profile is complete before it is set, and both it and the clock are in place before the
    // session is made and launched.
    Engine::Device::SetProfile(profile);
    // With --step 0.02, fifty frames make one second of frame time however long they really take,
    // which makes the times in plain output repeatable.
    if (o.step)
        Engine::Time::SetClock(std::make_shared<Engine::FixedStepClock>(*o.step));

    // Declared before the session because the session's callbacks refer to it: locals are
    // destroyed in reverse order, so the view outlives them. Creating it also diverts the log to
    // it. With "none" it stays null, hence the checks before each use.
    std::unique_ptr<Player::TerminalView> view;
    if (o.view != "none")
        view = std::make_unique<Player::TerminalView>(stdout, style);
    Player::Session session(o.session);
    if (view) {
        session.onFrame = [&](const Player::StartupScreen& screen) {
            view->Frame(screen, {session.frames(), Engine::Time::unscaledTime()});
        };
        session.onPressed = [&](const std::string& label) { view->Pressed(label); };
    }

    auto& runtime = Engine::Runtime::I();
    try {
        // Written before Launch, so the switch is already on when the application starts. Nothing
        // in main turns it off again.
        if (o.debug) {
            Engine::PlayerPrefs::SetInt(std::string(Zarn::ILRMgr::DebugPreference), 1);
            Engine::PlayerPrefs::Save();
        }
        // The address has to be chosen before Launch. A failure ends the run instead of going on
        // with a server the user did not ask for.
        if (o.server && !Player::SelectServer(*o.server)) {
            if (view)
                view->Say("the build profile has no selected item to give the server " + *o.server);
            return 1;
        }
        if (auto launched = session.Launch(); !launched) {
            // The view's sink only queues this line; Say then flushes the queue first, so the
            // cause is printed above the closing message.
            Engine::Log::Error(launched.error());
            if (view)
                view->Say("the player stopped on an error");
            return 1;
        }
        // The body is empty because Step does the work of a frame and the view is fed through the
        // callbacks set above.
        while (session.Step()) {
        }
    } catch (const std::exception& e) {
        Engine::Log::Exception(e);
        if (view)
            view->Say("the player stopped on an error");
        return 1;
    }
    // Shut down before the closing line is printed: whatever the shutdown logs is queued and comes
    // out ahead of it, so the summary stays last.
    runtime.Shutdown();
    auto end = session.end();
    std::string last = fmt::format("{} after {} frames ({:.2f} s of frame time)", Player::Session::Describe(end),
                                   session.frames(), Engine::Time::unscaledTime());
    // front() needs a non-empty list, so it is read only for the end that means an address was
    // opened.
    if (end == Player::Session::End::LeftForURL)
        last += ": " + Engine::Device::openedURLs().front();
    if (view)
        view->Say(last);
    else
        Engine::Log::Info("player: " + last);
    // Reached only by runs that ended without an error: 0 when Finished accepts the end, otherwise
    // 3 for a limit.
    return Player::Session::Finished(end) ? 0 : 3;
}
