/*
 * Turns messages and exceptions into typed lines of text and hands each to the installed sink, or
 * to the standard streams when none is set. The exception overloads and Guard end in Write, which
 * looks up the sink anew for each line. LogCapture installs itself as that sink for its lifetime,
 * and its own mutex lets other threads log while a test reads the entries.
 */
#include "Engine/Core/Log.h"

#include <cstdio>
#include <typeinfo>

namespace Engine {
namespace {

void DefaultSink(LogType type, const std::string& text)
{
    FILE* out = type == LogType::Info ? stdout : stderr;
    if (type == LogType::Info)
        std::fprintf(out, "%s\n", text.c_str());
    else
        std::fprintf(out, "[%s] %s\n", LogTypeName(type), text.c_str());
    // Flushed per line, so the text is out even if the process aborts right after.
    std::fflush(out);
}

std::string DescribeException(const std::exception& e)
{
    // The reference is to a polymorphic type, so typeid gives the thrown class, not
    // std::exception; how its name is spelled depends on the compiler.
    return std::string(typeid(e).name()) + ": " + e.what();
}

} // namespace

const char* LogTypeName(LogType type)
{
    switch (type) {
    case LogType::Info: return "Info";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
    }
    return "?";
}

void Log::Write(LogType type, std::string_view text)
{
    // Copied under the lock but called after its release, so a sink may itself log or call SetSink
    // without blocking on the state's mutex.
    Sink sink;
    if (State* state = Current()) {
        std::lock_guard lock(state->mutex);
        sink = state->sink;
    }
    std::string line(text);
    if (sink)
        sink(type, line);
    else
        DefaultSink(type, line);
}

void Log::Exception(const std::exception& error)
{
    Write(LogType::Exception, DescribeException(error));
}

void Log::Exception(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so null writes nothing.
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Exception(e);
    } catch (...) {
        Write(LogType::Exception, "unknown exception");
    }
}

Log::Sink Log::SetSink(Sink sink)
{
    State& state = Made();
    std::lock_guard lock(state.mutex);
    Sink previous = std::move(state.sink);
    state.sink = std::move(sink);
    return previous;
}

void Log::Guard(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        Exception(std::current_exception());
    }
}

LogCapture::LogCapture()
{
    previous_ = Log::SetSink([this](LogType type, const std::string& text) {
        std::lock_guard lock(mutex_);
        entries_.push_back({type, text});
    });
}

// Puts back the sink found at construction, so nested captures must end innermost first.
LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::Texts(LogType type) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.type == type)
            out.push_back(e.text);
    return out;
}

size_t LogCapture::Count(LogType type) const
{
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_)
        n += e.type == type;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const
{
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace Engine
