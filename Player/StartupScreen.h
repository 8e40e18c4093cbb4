#pragma once
// What the start-up screen shows, read from the scene the way a player sees it: under the UI
// canvas, by the names its template gives its parts ("txtInfo", "sliderProg", "txtVersion"; the
// dialog "goConfirm" with "txtConfirmTitle", "txtConfirmContent", "btnConfirm" and
// "btnCancel"). The player reads nothing of the classes behind the screen, so the screen's code
// may change as long as its template keeps these names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene/Object.h"
#include "Engine/UI/Button.h"

namespace Player {

struct StartupScreen {
    struct Dialog {
        std::string title;
        std::string content;
        std::vector<std::string> buttons;   // the labels of the buttons on show, in order
        bool open = false;                  // fully grown (its opening animation has ended)
        bool operator==(const Dialog&) const = default;
    };

    bool shown = false;                     // the screen is on the canvas
    std::string title;                      // the info line
    float progress = 0;                     // the bar, 0 to 1
    std::string version;
    std::optional<Dialog> dialog;           // while the dialog is visible
    bool operator==(const StartupScreen&) const = default;

    static constexpr std::string_view ConfirmButton = "btnConfirm";
    static constexpr std::string_view CancelButton = "btnCancel";

    static StartupScreen Read();
    // The dialog's button of that name while the dialog is visible and the button on show.
    static Engine::Ref<Engine::UI::Button> DialogButton(std::string_view name);
};

} // namespace Player
