#include "Zarn_MainLibrary/Library/Utils/CLog.h"

namespace Zarn {

void CLog::LogStackTrace(std::string_view text)
{
    if (isShowLog)
        Write(Engine::LogType::Info, std::string(text));
}

void CLog::ErrorStackTrace(std::string_view text)
{
    if (isShowLog)
        Write(Engine::LogType::Error, std::string(text));
}

std::string CLog::ObjectsToString(std::span<const Value> values, std::string_view title)
{
    std::string out(title);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += values[i].str();
    }
    return out;
}

std::string CLog::Wrap(std::string_view prefix, const std::string& text)
{
    std::string out;
    out.reserve(prefix.size() + text.size() + ColorSuffix.size());
    out.append(prefix).append(text).append(ColorSuffix);
    return out;
}

void CLog::Write(Engine::LogType type, const std::string& text) { Engine::Log::Write(type, text); }

} // namespace Zarn
