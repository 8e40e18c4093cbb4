/*
 * Joins values into text, wraps text in colour tags and passes each line to the engine log through
 * Write. It also connects the facade to script code: a static initializer registers the native
 * type, and RegisterInterpreterRedirection later replaces two of its methods, for one domain, with
 * versions that work directly on the evaluation stack.
 */
#include "Zarn_MainLibrary/Library/Utils/CLog.h"

#include <fmt/format.h>

#include "Engine/Interpreter/BuiltinTypes.h"
#include "Engine/Interpreter/Domain.h"
#include "Engine/Interpreter/NativeTypeBuilder.h"

namespace Zarn {

namespace {
const bool registered = [] {
    Engine::Interpreter::NativeTypeBuilder<CLog>("Zarn.CLog")
        .Method("LogStackTrace", &CLog::LogStackTrace)
        .Method("ErrorStackTrace", &CLog::ErrorStackTrace)
        .Method("SetIsShowLog", &CLog::SetIsShowLog)
        .Method("IsDebug", &CLog::IsDebug)
        .Register();
    return true;
}();
} // namespace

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
    // The separator goes only between values, so the title runs straight into the first one: title
    // "hp=" with 1 and 2 gives "hp=1, 2".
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
    // Reserves room for all three parts, so the appends need no further allocation.
    out.reserve(prefix.size() + text.size() + ColorSuffix.size());
    out.append(prefix).append(text).append(ColorSuffix);
    return out;
}

void CLog::Write(Engine::LogType type, const std::string& text) { Engine::Log::Write(type, text); }

} // namespace Zarn

namespace Zarn {

using namespace Engine::Interpreter;

void CLog::RegisterInterpreterRedirection(Domain& appdomain)
{
    // Both names must match those given to the type builder above, because the lookup results are
    // dereferenced without a check.
    const NativeType& type = NativeTypeOf<CLog>();
    appdomain.RegisterMethodRedirection(*type.GetMethod("LogStackTrace"), &DLogStackTrace);
    appdomain.RegisterMethodRedirection(*type.GetMethod("ErrorStackTrace"), &DErrorStackTrace);
}

StackPtr CLog::DLogStackTrace(Interpreter& intp, StackPtr esp, EvaluationStack& mStack, const NativeMethod&, bool)
{
    return WriteWithStackTrace(Engine::LogType::Info, intp, esp, mStack);
}

StackPtr CLog::DErrorStackTrace(Interpreter& intp, StackPtr esp, EvaluationStack& mStack, const NativeMethod&, bool)
{
    return WriteWithStackTrace(Engine::LogType::Error, intp, esp, mStack);
}

StackPtr CLog::WriteWithStackTrace(Engine::LogType type, Interpreter& intp, StackPtr esp, EvaluationStack& stack)
{
    // The single argument lies one slot below esp. It has to be read before its slot is freed.
    // Returning that slot as the new top pops the argument and pushes nothing, as fits a method
    // without a result.
    StackPtr ptr = EvaluationStack::Minus(esp, 1);
    std::optional<std::string> text = stack.ReadText(ptr);
    stack.Free(ptr);
    Write(type, fmt::format("{0}\n{1}", text.value_or(""), intp.StackTrace()));
    return ptr;
}

} // namespace Zarn
