#pragma once
// The engine's log: four levels, one sink. The default sink writes to the standard streams;
// tests install a capture. The sink belongs to whoever reads the log (the terminal, a test), so
// it stays in place when the engine's services are made afresh.
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogType { Info, Warning, Error, Exception };

const char* LogTypeName(LogType type);

class Log {
public:
    using Sink = std::function<void(LogType, const std::string&)>;

    static void Write(LogType type, std::string_view text);
    static void Info(std::string_view text) { Write(LogType::Info, text); }
    static void Warning(std::string_view text) { Write(LogType::Warning, text); }
    static void Error(std::string_view text) { Write(LogType::Error, text); }
    // Writes the exception with what the runtime knows of it (its type and message).
    static void Exception(const std::exception_ptr& error);
    static void Exception(const std::exception& error);

    // Replaces the sink and returns the previous one; an empty sink restores the default.
    static Sink SetSink(Sink sink);

    // Runs one callback, logging what it throws.
    static void Guard(const std::function<void()>& call);

    // What one engine's log holds; the owner of the engine's services keeps it.
    struct State {
        std::mutex mutex;
        Sink sink;
    };

private:
    // None before the engine's services are made and after they are gone: the default sink.
    // Writing never makes them; setting a sink does (Made).
    static State* Current();
    static State& Made();
};

// Collects every entry written while it lives (and still forwards nothing); for tests.
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Texts(LogType type) const;
    size_t Count(LogType type) const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Log::Sink previous_;
};

} // namespace Engine
