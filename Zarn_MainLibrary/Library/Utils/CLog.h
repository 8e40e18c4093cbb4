#pragma once
// The framework's one logging facade. Values are joined with ", " in their text forms
// ("True"/"False", "en-US" numbers, "null" for a missing value: see TextValue); Log and Warning
// (and the stack-trace forms) obey the global switch, Error, Sys and Debug always write. Script
// code in an interpreter domain reaches the facade as "Zarn.CLog"; once
// RegisterInterpreterRedirection has run for the domain, its calls of LogStackTrace and
// ErrorStackTrace always write, with the script's stack trace appended.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Core/Log.h"
#include "Engine/Interpreter/Redirection.h"
#include "Engine/Text/TextValue.h"

namespace Zarn {

class CLog {
public:
    using Value = Engine::Text::TextValue;

    static constexpr std::string_view SysPrefix = "<color=#FF8000>[SYS:]";
    static constexpr std::string_view DebugPrefix = "<color=#00FF00>[Debug:]";
    static constexpr std::string_view ColorSuffix = "</color>";

    template <class... A>
    static void Log(const A&... values)
    {
        if (isShowLog)
            Write(Engine::LogType::Info, Join(values...));
    }
    template <class... A>
    static void Warning(const A&... values)
    {
        if (isShowLog)
            Write(Engine::LogType::Warning, Join(values...));
    }
    template <class... A>
    static void Error(const A&... values)
    {
        Write(Engine::LogType::Error, Join(values...));
    }
    template <class... A>
    static void Sys(const A&... values)
    {
        Write(Engine::LogType::Info, Wrap(SysPrefix, Join(values...)));
    }
    template <class... A>
    static void Debug(const A&... values)
    {
        Write(Engine::LogType::Info, Wrap(DebugPrefix, Join(values...)));
    }

    static void LogStackTrace(std::string_view text);
    static void ErrorStackTrace(std::string_view text);

    // The title (if any) directly followed by the values joined with ", "; "null" for a
    // missing value.
    static std::string ObjectsToString(std::span<const Value> values, std::string_view title = {});
    static std::string ObjectsToString(std::initializer_list<Value> values, std::string_view title = {})
    {
        return ObjectsToString(std::span<const Value>(values.begin(), values.size()), title);
    }

    static void SetIsShowLog(bool show) { isShowLog = show; }
    static bool IsDebug() { return isShowLog; }

    // Script calls of LogStackTrace and ErrorStackTrace in the domain run the two below.
    static void RegisterInterpreterRedirection(Engine::Interpreter::Domain& appdomain);
    // The text argument (nil writes an empty text), a line feed and the script's stack trace,
    // at info or error level, whatever the switch says.
    static Engine::Interpreter::StackPtr DLogStackTrace(Engine::Interpreter::Interpreter& intp,
                                                        Engine::Interpreter::StackPtr esp,
                                                        Engine::Interpreter::EvaluationStack& mStack,
                                                        const Engine::Interpreter::NativeMethod& method, bool isNewObj);
    static Engine::Interpreter::StackPtr DErrorStackTrace(Engine::Interpreter::Interpreter& intp,
                                                          Engine::Interpreter::StackPtr esp,
                                                          Engine::Interpreter::EvaluationStack& mStack,
                                                          const Engine::Interpreter::NativeMethod& method, bool isNewObj);

private:
    template <class... A>
    static std::string Join(const A&... values)
    {
        if constexpr (sizeof...(A) == 0)
            return {};
        else
            return ObjectsToString({Value(values)...});
    }
    static std::string Wrap(std::string_view prefix, const std::string& text);
    static void Write(Engine::LogType type, const std::string& text);
    static Engine::Interpreter::StackPtr WriteWithStackTrace(Engine::LogType type, Engine::Interpreter::Interpreter& intp,
                                                             Engine::Interpreter::StackPtr esp,
                                                             Engine::Interpreter::EvaluationStack& stack);

    static inline bool isShowLog = true;
};

} // namespace Zarn
