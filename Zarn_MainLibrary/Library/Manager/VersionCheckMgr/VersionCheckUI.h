#pragma once
// The start-up screen, the first screen the player sees: a progress bar, an info line, the
// version label and the logo, driven by the start-up check and the content update; the one
// confirm dialog through which every start-up failure, question and stop is shown; and a
// repair button that empties the application's platform data folder.
//
// The dialog shows one request at a time: a request while a dialog is up (opening, open or
// closing) is dropped, and the dialog on show keeps its texts and callbacks. A button press
// plays the close animation, hides the dialog and then runs that button's callback; further
// presses while it closes are ignored, so a callback never runs twice.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Render/VideoPlayer.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/CanvasGroup.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"

class VersionCheckUI : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Slider> sliderProg;
    Engine::Ref<Engine::UI::Text> txtInfo;
    Engine::Ref<Engine::SceneObject> goConfirm;
    Engine::Ref<Engine::UI::Text> txtConfirmTitle;
    Engine::Ref<Engine::UI::Text> txtConfirmContent;
    Engine::Ref<Engine::UI::Button> btnConfirm;
    Engine::Ref<Engine::UI::Button> btnCancel;
    Engine::Ref<Engine::UI::Text> btnConfirmText;
    Engine::Ref<Engine::UI::Text> btnCancelText;
    Engine::Ref<Engine::UI::Text> txtVersion;
    Engine::Ref<Engine::UI::CanvasGroup> logoCanvasGroup;
    Engine::Ref<Engine::VideoPlayer> logoAnim; // the hot-fix code's; the framework never plays it
    Engine::Ref<Engine::UI::Button> btnRepair;

private:
    Engine::Ref<Engine::UI::RectTransform> imgBG;
    std::function<void()> confirmCB;
    std::function<void()> cancelCB;
    // From Confirm until the close task has hidden the dialog (or the repair button dropped it).
    bool dialogUp = false;
    // From a button press until the close task has hidden the dialog.
    bool closing = false;
    // Counts the dialogs shown, so that a close task in flight leaves a later dialog alone.
    uint64_t dialogCount = 0;

public:
    // An alert (isAlert) has the confirm button only; a question has both. An empty callback
    // only closes the dialog; an empty text leaves its label empty.
    void Confirm(std::function<void()> confirmcb, std::function<void()> cancelcb, std::string content,
        std::string title = {}, bool isAlert = true);
    // Whether a dialog is up (opening, open or closing), and whether a press is closing it.
    bool IsDialogUp() const { return dialogUp; }
    bool IsDialogClosing() const { return closing; }

    void Awake() override;
    void Start() override;

private:
    void btnConfirm_Click();
    void btnCancel_Click();
    Zarn::Tasks::CTask<> CloseConfirm(std::function<void()> action);
    void btnRepair_Click();
    // The logo picture by the build's logo rule: the start-up language, a fixed index, or 0.
    void ChooseLogo();
    // The repair question's confirm: deletes everything inside the persistent platform folder
    // (the folder stays), then says so in an alert whose button quits. A folder outside the app's
    // data folder, the root folder or the user's home is refused with an error line, and nothing
    // is deleted.
    void Repair();

    friend void ReadVersionCheckUIFields(VersionCheckUI& ui, const nlohmann::json& fields);
};
