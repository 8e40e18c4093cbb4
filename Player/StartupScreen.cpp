/*
 * Finds the start-up screen by object names under the UI canvas and turns it into plain values, or
 * hands out one button of its dialog. Read and DialogButton both start from FindDialog, because
 * the dialog object is what identifies the screen. Both search the scene afresh on each call, so
 * no scene object is kept between frames. Being found and being visible are separate: OnShow
 * decides the second.
 */
#include "Player/StartupScreen.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Zarn_MainLibrary/Library/Manager/UIMgr/UIMgr.h"

namespace Player {
namespace {

using Engine::Ref;
using Engine::SceneObject;

// The first object of that name below the root, depth first.
Ref<SceneObject> FindBelow(const SceneObject& root, std::string_view name)
{
    for (auto child : root.children()) {
        if (!child)
            continue;
        if (child->name() == name)
            return child;
        if (auto found = FindBelow(*child, name))
            return found;
    }
    return nullptr;
}

// Shown: active, and neither it nor an object above it scaled to nothing.
bool OnShow(const Ref<SceneObject>& object)
{
    if (!object || !object->activeInHierarchy())
        return false;
    for (auto at = object; at; at = at->parent()) {
        const auto& s = at->transform().localScale;
        if (s.x == 0 || s.y == 0)
            return false;
    }
    return true;
}

std::string TextOf(const Ref<SceneObject>& object)
{
    if (!object)
        return {};
    if (auto label = object->GetComponent<Engine::UI::Text>())
        return label->text();
    // Returns on the first pass, so a button with no Text of its own gives the first label found
    // below it.
    for (auto&& label : object->GetComponentsInChildren<Engine::UI::Text>())
        return label->text();
    return {};
}

// The dialog of the start-up screen: the screen is the canvas child that holds "goConfirm".
Ref<SceneObject> FindDialog(Ref<SceneObject>* screen = nullptr)
{
    auto canvas = SceneObject::Find(Zarn::UIMgr::CanvasObjectName);
    if (!canvas)
        return nullptr;
    for (auto child : canvas->children()) {
        if (!child)
            continue;
        // FindBelow ignores the active state, so a hidden dialog still identifies its screen.
        if (auto dialog = FindBelow(*child, "goConfirm")) {
            if (screen)
                *screen = child;
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

StartupScreen StartupScreen::Read()
{
    StartupScreen s;
    Ref<SceneObject> screen;
    auto dialog = FindDialog(&screen);
    // FindDialog sets screen only together with a dialog, so past this check both can be
    // dereferenced.
    if (!screen)
        return s;
    s.shown = true;
    s.title = TextOf(FindBelow(*screen, "txtInfo"));
    s.version = TextOf(FindBelow(*screen, "txtVersion"));
    if (auto bar = FindBelow(*screen, "sliderProg"))
        if (auto slider = bar->GetComponent<Engine::UI::Slider>())
            s.progress = slider->normalizedValue();
    if (!OnShow(dialog))
        return s;
    Dialog d;
    d.title = TextOf(FindBelow(*dialog, "txtConfirmTitle"));
    d.content = TextOf(FindBelow(*dialog, "txtConfirmContent"));
    // Confirm comes before cancel, and a hidden button leaves no gap: with confirm hidden, the
    // cancel label is buttons[0].
    for (std::string_view name : {ConfirmButton, CancelButton}) {
        auto button = FindBelow(*dialog, name);
        if (OnShow(button))
            d.buttons.push_back(TextOf(button));
    }
    // At scale 0.5 the dialog is already on show but not yet open; both axes must reach 1.
    d.open = dialog->transform().localScale.x >= 1 && dialog->transform().localScale.y >= 1;
    s.dialog = std::move(d);
    return s;
}

Engine::Ref<Engine::UI::Button> StartupScreen::DialogButton(std::string_view name)
{
    auto dialog = FindDialog();
    if (!OnShow(dialog))
        return nullptr;
    auto button = FindBelow(*dialog, name);
    if (!OnShow(button))
        return nullptr;
    return button->GetComponent<Engine::UI::Button>();
}

} // namespace Player
