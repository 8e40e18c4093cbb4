#pragma once
// The file a transfer streams into. The worker opens it for each attempt and writes it; the
// main thread may stop it at any moment (abort), after which no byte reaches the disk. Bytes
// go straight to the file, so what a stopped or failed transfer keeps is exactly what arrived.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "Engine/Core/Result.h"

namespace Engine::Net {

class FileSink {
public:
    enum class End {
        Whole,     // the body is complete: keep the file
        Partial,   // the attempt failed: keep what arrived when the transfer resumes
        Remove,    // nothing of it is usable
    };

    FileSink(std::string path, bool resume) : path_(std::move(path)), resume_(resume) {}
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Worker: opens the file for an attempt. A resuming sink keeps the bytes the file holds
    // and returns their count; otherwise the file is emptied and the count is 0.
    Result<uint64_t> Open();
    // Worker: the server sends the whole body after all, so what the file held goes.
    bool Restart();
    bool Write(const char* data, size_t size);
    // Worker: ends an attempt; returns whether the file was kept (a failed write keeps nothing).
    bool Close(End end);
    // Main thread: no more bytes reach the file, which goes unless the sink resumes.
    void Stop();

    const std::string& path() const { return path_; }
    bool resumes() const { return resume_; }
    // The first failed write or close, as a readable text.
    std::string ErrorText() const;

private:
    void Remove();

    mutable std::mutex mutex_;
    std::string path_;
    bool resume_;
    int fd_ = -1;
    int error_ = 0;
    bool stopped_ = false;
    bool opened_ = false;   // a sink removes only a file it has opened
};

} // namespace Engine::Net
