#pragma once
// The start-up texts in fourteen languages, usable before any content is loaded: the table is
// the built-in text resource "VersionCheck/VerCheckLang" (a JSON array of VerLangConfig rows),
// and every text has a Simplified Chinese default in the code, so start-up works without it.
//
// The table and the start-up language are made once per run, at the first lookup: the language
// is the stored preference "ELangType" when there is one, else the device's language (Chinese
// gives ZH_CN, anything else EN). A preference written later waits for the next run.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Engine/Scene/Object.h"
#include "Engine/UI/Text.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VerLangConfig.h"

namespace Zarn {

class VerCheckLang {
public:
    enum class EVLangType : int32_t { ZH_CN, ZH_TW, EN, JA, KO, VN, TH, AR, TR, FR, DE, IT, ES, PT };

    static constexpr const char* ResourcePath = "VersionCheck/VerCheckLang";
    static constexpr const char* LanguageKey = "ELangType";

    VerCheckLang() = default;

    // The table, built on first use.
    static const std::unordered_map<std::string, VerLangConfig>& dicVerLang();
    // The start-up language now (EN until the table is built); does not build the table.
    static EVLangType LangType() { return defaultLangType; }

    // Writes the text into the label; Arabic (or every non-empty text, with isCheckAr false)
    // goes through the right-to-left layout of the label's ArabicText.
    static void SetText(const Engine::Ref<Engine::UI::Text>& text, std::string textValue, bool isSpecialCharacter = false,
                        bool isForceRight = false, bool isCheckAr = true);

    static std::string InitRes();
    static std::string CheckResInfo();
    static std::string Confirm();
    static std::string Cancel();
    static std::string ErrorTitle();
    static std::string Request_Version_Error();
    static std::string Version_Platform_Error();
    static std::string Version_Low();
    static std::string Version_Update();
    static std::string Version_Update_Complate();
    static std::string Version_Update_Error();
    static std::string Version_Update_SaveError();
    static std::string Version_Update_MD5Error();
    static std::string Version_Update_Confirm_Title();
    static std::string Version_Update_Confirm_Content();
    static std::string ConfigInit();
    static std::string ConfigInit_Error();
    static std::string Repair();
    static std::string Repair_Confirm_Content();
    static std::string Repair_Succ_Content();

    // Tests: back to the state at process start (no table, EN).
    static void ResetForTests();

private:
    static std::string GetLang(std::string_view key, std::string_view defVal);

    static inline EVLangType defaultLangType = EVLangType::EN;
    static inline std::unique_ptr<std::unordered_map<std::string, VerLangConfig>> m_dicVerLang;
};

} // namespace Zarn
