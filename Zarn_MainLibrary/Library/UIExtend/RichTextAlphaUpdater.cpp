/*
 * Keeps the alpha digits inside a text's colour tags in step with the text's own alpha, rewriting
 * them in place whenever the text reports dirty vertices. The subscription lasts from OnEnable to
 * OnDisable.
 */
#include "Zarn_MainLibrary/Library/UIExtend/RichTextAlphaUpdater.h"

#include <algorithm>

#include "Engine/Scene/ComponentRegistry.h"

void RichTextAlphaUpdater::OnEnable()
{
    if (!Txt)
        Txt = GetComponent<Engine::UI::Text>();
    // A set watched_ means the callback is already registered. A Txt assigned later is picked up
    // only after disabling and enabling again.
    if (!Txt || watched_)
        return;
    watched_ = Txt;
    _vertDirtyAction = Txt->RegisterDirtyVerticesCallback([this] { _OnVertDirty(); });
}

void RichTextAlphaUpdater::OnDisable()
{
    _vertDirtyAction.Disconnect();
    watched_ = nullptr;
}

std::string RichTextAlphaUpdater::_GetHexAlpha() const
{
    int a = static_cast<int>(watched_->color().a * ColorMax);
    a = std::clamp(a, 0, ColorMax);
    const char* digits = "0123456789abcdef";
    // The high four bits give the first digit, the low four the second: 165 becomes "a5".
    return {digits[a >> 4], digits[a & 0xF]};
}

void RichTextAlphaUpdater::_ReplaceAlpha(std::string& txt, size_t colorIdx, const std::string& alpha)
{
    // Six colour digits come first from colorIdx on, so the alpha pair sits at offsets 6 and 7.
    txt[colorIdx + 6] = alpha[0];
    txt[colorIdx + 7] = alpha[1];
}

void RichTextAlphaUpdater::_OnVertDirty()
{
    if (!watched_)
        return;
    const std::string alpha = _GetHexAlpha();
    std::string& text = watched_->mutableText();
    // The matches are found first; rewriting two digits keeps every position where it was.
    std::vector<size_t> colours;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), RichColorReg); it != std::sregex_iterator(); ++it)
        colours.push_back(static_cast<size_t>(it->position(1)));
    for (size_t at : colours)
        _ReplaceAlpha(text, at, alpha);
}

ZARN_REGISTER_COMPONENT(RichTextAlphaUpdater, "RichTextAlphaUpdater");
