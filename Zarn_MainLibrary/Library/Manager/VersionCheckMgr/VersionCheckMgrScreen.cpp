// The start-up manager's control of the start-up screen. Every operation does nothing once
// the screen is gone (closed by the hot-fix code, or never shown).
#include <string>

#include "Engine/Platform/Application.h"
#include "Engine/UI/UITweenShortcuts.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerCheckLang.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"

namespace Zarn {

void VersionCheckMgr::SetTitle(const std::string& title)
{
    if (!checkUI)
        return;
    VerCheckLang::SetText(checkUI->txtInfo, title);
}

void VersionCheckMgr::SetValue(float val, bool immediately)
{
    if (!checkUI)
        return;
    Engine::UI::Slider& slider = *checkUI->sliderProg;
    Engine::Tweens::Kill(slider);
    if (immediately) {
        slider.setValue(val);
        return;
    }
    const float current = slider.value();
    if (val != 0 && val < current)
        return;
    // Half a second for a full bar; a move back to 0 has no positive duration and lands at once.
    Engine::DOValue(slider, val, (val - current) * 0.5f).SetEase(Engine::Ease::Linear);
}

void VersionCheckMgr::SetVersion(int resVersion)
{
    if (!checkUI)
        return;
    std::string text = Engine::Application::version();
    if (resVersion >= 1)
        text += "." + std::to_string(resVersion);
    checkUI->txtVersion->setText(std::move(text));
}

void VersionCheckMgr::SetInfo(const std::string& title, float val)
{
    SetTitle(title);
    SetValue(val, false);
}

void VersionCheckMgr::ShowError(const std::string& error)
{
    if (!checkUI)
        return;
    checkUI->Confirm(nullptr, nullptr, error, {}, true);
}

} // namespace Zarn
