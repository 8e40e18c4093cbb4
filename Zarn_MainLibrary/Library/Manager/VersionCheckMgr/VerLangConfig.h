#pragma once
// One row of the start-up text table: a key and its text in each of the fourteen languages, in
// the order of VerCheckLang::EVLangType.
#include <string>

#include "Engine/Json/JsonMapper.h"

namespace Zarn {

class VerLangConfig {
public:
    VerLangConfig() = default;

    std::string id;
    std::string zh_cn;
    std::string zh_tw;
    std::string en;
    std::string ja;
    std::string ko;
    std::string vn;
    std::string th;
    std::string ar;
    std::string tr;
    std::string fr;
    std::string de;
    std::string it;
    std::string es;
    std::string pt;

    ZARN_JSON_FIELDS(VerLangConfig, id, zh_cn, zh_tw, en, ja, ko, vn, th, ar, tr, fr, de, it, es, pt)
};

} // namespace Zarn
