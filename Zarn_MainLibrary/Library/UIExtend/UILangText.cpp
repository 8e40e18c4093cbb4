#include "Zarn_MainLibrary/Library/UIExtend/UILangText.h"

#include <stdexcept>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/SceneObject.h"
#include "Zarn_MainLibrary/Library/ArabicSupport/ArabicText.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Utils/SceneObjectExtension.h"
#include "Zarn_MainLibrary/Library/WXExtend/PlayerPrefsUtils.h"

namespace {

constexpr const char* LanguageKey = "ELangType";
constexpr int Arabic = 7;
// The language argument of the lookup: the hot-fix code's current language.
constexpr int32_t CurrentLanguage = -1;

} // namespace

void UILangText::Start()
{
    textTarget = GetComponent<Engine::UI::Text>();
    LookUp();
}

void UILangText::OnDestroy()
{
    if (waitingForLoad_ && Zarn::ILRMgr::I)
        Zarn::ILRMgr::I->RemoveLoadedListener(waitingForLoad_);
    waitingForLoad_ = 0;
}

void UILangText::setKey(std::string value)
{
    if (value == key)
        return;
    key = std::move(value);
    LookUp();
}

void UILangText::LookUp()
{
    auto& host = Zarn::ILRMgr::I;
    if (!host)
        return;
    if (host->IsLoaded()) {
        setValue(host->CallHotFixGetLang(key, CurrentLanguage));
        return;
    }
    // The code answers once it is loaded; the key is read then, so a later key wins.
    if (!waitingForLoad_)
        waitingForLoad_ = host->AddLoadedListener([this] {
            waitingForLoad_ = 0;
            LookUp();
        });
}

std::string UILangText::Value() const { return textTarget ? textTarget->text() : std::string(); }

void UILangText::setValue(std::string value)
{
    if (!textTarget)
        textTarget = GetComponent<Engine::UI::Text>();
    if (!textTarget)
        throw std::logic_error("UILangText on '" + gameObject().name() + "': the object has no text label");
    // The language is read at every write: nothing is cached. (The runtime always plays.)
    if (Zarn::PlayerPrefsUtils::GetInt(LanguageKey, 0) == Arabic) {
        auto& arabic = GetAddComponent<ArabicText>(Engine::Ref<Engine::SceneObject>(&gameObject()));
        arabicText = &arabic;
        arabic.SetText(std::move(value), arabic.IsSpecialCharacter, arabic.IsForceRight);
        return;
    }
    textTarget->setText(std::move(value));
    if (arabicText)
        arabicText->Refresh(false);
}

ZARN_REGISTER_COMPONENT(UILangText, "UILangText");
