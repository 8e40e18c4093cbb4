/*
 * Implements the start-up screen and its single dialog. ReadVersionCheckUIFields fills the
 * references from the screen's data, Awake checks them and connects the buttons, and Start fits
 * the screen to the display. Confirm stores the callbacks and opens the dialog; a click hands one
 * of them to CloseConfirm, which plays the closing animation, resets the state and then calls it.
 * These methods and the repair button share dialogUp, closing and dialogCount, and the order in
 * which they change them decides whether the next request is accepted.
 */
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckUI.h"

#include <stdexcept>
#include <utility>

#include "Engine/IO/FolderCleanup.h"
#include "Engine/Platform/Application.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/CanvasAdaptive.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/UIExtend/ImageSpriteIndex.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "Zarn_MainLibrary/Library/Utils/Utils.h"
#include "Zarn_MainLibrary/Settings.h"

using Zarn::VerCheckLang;

namespace {

// For the dialog's animations, which cannot run without the manager; Start tests for it instead
// and simply leaves the screen unfitted.
Zarn::UIMgr& UI()
{
    if (!Zarn::UIMgr::I)
        throw std::logic_error("VersionCheckUI: the UI manager does not exist");
    return *Zarn::UIMgr::I;
}

} // namespace

void VersionCheckUI::Awake()
{
    // Every absent reference is collected first, so one exception lists them all, for example
    // "txtInfo, btnCancel". logoCanvasGroup, logoAnim and imgBG are not checked, so code using
    // them must test them.
    std::string missing;
    auto need = [&missing](bool present, const char* name) {
        if (!present)
            missing += missing.empty() ? name : std::string(", ") + name;
    };
    need(bool(sliderProg), "sliderProg");
    need(bool(txtInfo), "txtInfo");
    need(bool(goConfirm), "goConfirm");
    need(bool(txtConfirmTitle), "txtConfirmTitle");
    need(bool(txtConfirmContent), "txtConfirmContent");
    need(bool(btnConfirm), "btnConfirm");
    need(bool(btnCancel), "btnCancel");
    need(bool(btnConfirmText), "btnConfirmText");
    need(bool(btnCancelText), "btnCancelText");
    need(bool(txtVersion), "txtVersion");
    need(bool(btnRepair), "btnRepair");
    if (!missing.empty())
        throw std::runtime_error("VersionCheckUI: the start-up screen lacks " + missing);

    sliderProg->setValue(0);
    SetVisible(goConfirm, false);
    // The listeners hold a reference that can be tested, not a bare this, so a click arriving
    // after the screen is gone does nothing.
    Engine::Ref<VersionCheckUI> self(this);
    btnConfirm->onClick.AddListener([self] {
        if (self)
            self->btnConfirm_Click();
    });
    btnCancel->onClick.AddListener([self] {
        if (self)
            self->btnCancel_Click();
    });
    btnRepair->onClick.AddListener([self] {
        if (self)
            self->btnRepair_Click();
    });
    if (Zarn::Settings::ChangeLogoType != 0)
        ChooseLogo();
    for (const char* name : {"img18", "txtAdvice"})
        if (auto child = gameObject().FindChild(name))
            SetVisible(child, false);
    auto labels = btnRepair->gameObject().GetComponentsInChildren<Engine::UI::Text>(true);
    if (!labels.empty())
        VerCheckLang::SetText(labels.front(), VerCheckLang::Repair());
}

void VersionCheckUI::ChooseLogo()
{
    auto logo = gameObject().FindChild("Logo");
    auto pictures = logo ? logo->GetComponent<ImageSpriteIndex>() : nullptr;
    // Leaves the logo as the screen has it, and guarantees that ImageList.front() below exists.
    if (!pictures || pictures->ImageList.empty())
        return;
    int index = 0;
    switch (Zarn::Settings::ChangeLogoType) {
    case 1:
        // LangType does not build the table and would answer EN before the first lookup, whatever
        // the device's language.
        VerCheckLang::dicVerLang(); // makes the start-up language choice
        // The enum's position is the picture's index, so the sprites must follow the order of
        // EVLangType: ZH_CN takes 0, EN takes 2.
        index = static_cast<int>(VerCheckLang::LangType());
        break;
    case 2:
        index = Zarn::Settings::CustomLogoIndex;
        break;
    default:
        break;
    }
    // A list shorter than the languages, or a bad custom index, falls back to the first picture:
    // with three sprites, JA (3) becomes 0.
    if (index < 0 || index >= static_cast<int>(pictures->ImageList.front().Sprites.size()))
        index = 0;
    pictures->SetIndex(index);
}

void VersionCheckUI::Start()
{
    // Keeps the screen clear of the display's cut-outs.
    auto& ui = Zarn::UIMgr::I;
    if (!ui || !ui->canvasAdaptive)
        return;
    auto& rt = Engine::UI::RectTransform::Of(gameObject());
    const auto h = static_cast<float>(ui->canvasAdaptive->CutoutsHeight);
    const auto b = static_cast<float>(ui->canvasAdaptive->CutoutsBottonHeight);
    if (Zarn::Settings::IsPortrait()) {
        // The maximum offset moves the upper right corner and the minimum offset the lower left
        // one, hence the signs: cut-outs of 80 and 20 lower the top edge by 80 and raise the
        // bottom edge by 20. In landscape the same values move the right and left edges inwards.
        rt.setOffsetMax({0, -h});
        rt.setOffsetMin({0, b});
    } else {
        rt.setOffsetMax({-h, 0});
        rt.setOffsetMin({b, 0});
    }
}

// A dropped request is not reported to the caller, and its callbacks are discarded without being
// run; IsDialogUp tells beforehand whether a request would meet a dialog.
void VersionCheckUI::Confirm(std::function<void()> confirmcb, std::function<void()> cancelcb, std::string content,
    std::string title, bool isAlert)
{
    // The scale-in starts from nothing, so the dialog's scale alone does not tell a dialog that
    // has just been asked for.
    if (dialogUp || IsVisible(goConfirm))
        return;
    dialogUp = true;
    // Gives this dialog its own number, by which CloseConfirm recognises it after the animation.
    ++dialogCount;
    confirmCB = std::move(confirmcb);
    cancelCB = std::move(cancelcb);
    SetVisible(goConfirm, true);
    VerCheckLang::SetText(txtConfirmTitle, std::move(title));
    VerCheckLang::SetText(txtConfirmContent, std::move(content));
    VerCheckLang::SetText(btnConfirmText, VerCheckLang::Confirm());
    VerCheckLang::SetText(btnCancelText, VerCheckLang::Cancel());
    btnCancel->gameObject().SetActive(!isAlert);
    // Not awaited: Confirm returns while the dialog is still opening, and a press is already
    // accepted then.
    Zarn::Tasks::CTaskExtension::Run(UI().UIAnim(goConfirm, Zarn::EUIAnim::ScaleIn));
}

void VersionCheckUI::btnConfirm_Click()
{
    // closing blocks a second press during the animation; dialogUp blocks one that arrives when no
    // dialog is up.
    if (closing || !dialogUp)
        return;
    closing = true;
    Zarn::Tasks::CTaskExtension::Run(CloseConfirm(confirmCB));
}

void VersionCheckUI::btnCancel_Click()
{
    if (closing || !dialogUp)
        return;
    closing = true;
    Zarn::Tasks::CTaskExtension::Run(CloseConfirm(cancelCB));
}

// The action is taken by value, so the coroutine owns it for its whole run. It outlasts the click
// handler and the clearing of the member it was copied from.
Zarn::Tasks::CTask<> VersionCheckUI::CloseConfirm(std::function<void()> action)
{
    Engine::Ref<VersionCheckUI> self(this);
    // If dialog 3 is closing when the repair button is pressed, the count goes to 4 there and to 5
    // in Confirm. This task then finds 5 instead of 3 and leaves the question alone, without
    // running the action of dialog 3.
    const uint64_t closed = dialogCount;
    co_await UI().UIAnim(goConfirm, Zarn::EUIAnim::ScaleOut);
    // The screen may be gone by now, or the repair button may have put its question up.
    if (!self || dialogCount != closed)
        co_return;
    // All state is reset before the action runs, because the action may ask for a dialog itself,
    // as Repair does. With the old one still marked up that request would be dropped, and clearing
    // the callbacks afterwards would wipe the new dialog's.
    SetVisible(goConfirm, false);
    dialogUp = false;
    closing = false;
    confirmCB = nullptr;
    cancelCB = nullptr;
    if (action)
        action();
}

void VersionCheckUI::btnRepair_Click()
{
    // The dialog on show is dropped without its callbacks, a closing one included.
    SetVisible(goConfirm, false);
    dialogUp = false;
    // A close task overtaken by this press returns without clearing the flag, and the question's
    // own buttons would then ignore every press.
    closing = false;
    ++dialogCount;
    Engine::Ref<VersionCheckUI> self(this);
    Confirm(
        [self] {
            if (self)
                self->Repair();
        },
        [] {}, VerCheckLang::Repair_Confirm_Content(), {}, false);
}

// Runs as the question's confirm action, after CloseConfirm has reset the dialog, so the closing
// alert is accepted.
void VersionCheckUI::Repair()
{
    // Everything inside the platform folder goes; the folder stays. With no platform name that
    // folder is the app's own data folder, which is then left empty. Refused, deleting nothing:
    // a folder outside the app's data folder (with no persistent folder the platform folder
    // would be "/<platform>/", at the root of the device), the root folder and the user's home.
    auto emptied = Engine::IO::EmptyFolderWithin(Zarn::Settings::PersistentDataPath(),
        Engine::Application::persistentDataPath());
    if (!emptied) {
        Zarn::CLog::Error("修复失败: " + emptied.error());
        return;
    }
    Confirm(Zarn::Utils::ApplicationQuit, nullptr, VerCheckLang::Repair_Succ_Content(), {}, true);
}

// A friend of the class because imgBG is private. Which references are mandatory is decided in
// Awake, so a new mandatory one needs a line in both places.
void ReadVersionCheckUIFields(VersionCheckUI& ui, const nlohmann::json& f)
{
    const std::string where = "VersionCheckUI";
    using Engine::Json::ReadField;
    ReadField(f, "sliderProg", ui.sliderProg, where);
    ReadField(f, "txtInfo", ui.txtInfo, where);
    ReadField(f, "goConfirm", ui.goConfirm, where);
    ReadField(f, "txtConfirmTitle", ui.txtConfirmTitle, where);
    ReadField(f, "txtConfirmContent", ui.txtConfirmContent, where);
    ReadField(f, "btnConfirm", ui.btnConfirm, where);
    ReadField(f, "btnCancel", ui.btnCancel, where);
    ReadField(f, "btnConfirmText", ui.btnConfirmText, where);
    ReadField(f, "btnCancelText", ui.btnCancelText, where);
    ReadField(f, "txtVersion", ui.txtVersion, where);
    ReadField(f, "logoCanvasGroup", ui.logoCanvasGroup, where);
    ReadField(f, "logoAnim", ui.logoAnim, where);
    ReadField(f, "btnRepair", ui.btnRepair, where);
    ReadField(f, "imgBG", ui.imgBG, where);
}

namespace {

// The variable exists only for its initialiser, which registers the component under this name,
// with its field reader, during static initialisation.
[[maybe_unused]] const bool registered = [] {
    Engine::ComponentRegistry::Register<VersionCheckUI>("VersionCheckUI", &ReadVersionCheckUIFields);
    return true;
}();

} // namespace
