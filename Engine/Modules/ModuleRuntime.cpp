#include "Engine/Modules/ModuleRuntime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include <fmt/format.h>

namespace Engine::Modules {

namespace {

// Every memfd and module loaded, for the life of the process.
struct Loaded {
    std::mutex mutex;
    std::vector<int> files;
    std::vector<std::shared_ptr<const Module>> modules;
};

Loaded& Kept()
{
    static Loaded* loaded = new Loaded;   // never destroyed: the code it keeps may run until exit
    return *loaded;
}


// An anonymous, sealed in-memory file with the bytes, kept open for the process; its path.
Result<std::string> MemoryFile(const std::string& name, std::span<const uint8_t> bytes)
{
    int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return Fail(fmt::format("cannot make an in-memory file: {}", std::strerror(errno)));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int error = errno;
            ::close(fd);
            return Fail(fmt::format("cannot write the in-memory file: {}", std::strerror(error)));
        }
        done += static_cast<size_t>(n);
    }
    // What was handed over is what gets mapped: nothing can change the file from here on.
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    {
        std::lock_guard lock(Kept().mutex);
        Kept().files.push_back(fd);
    }
    return fmt::format("/proc/self/fd/{}", fd);
}

} // namespace

Result<std::shared_ptr<const Module>> ModuleRuntime::Load(std::string name, std::span<const uint8_t> image,
    std::optional<std::span<const uint8_t>> symbols)
{
    auto failed = [&](const std::string& why) { return Fail(fmt::format("Module {}: {}", name, why)); };
    if (!IsModuleImage(image))
        return failed("the image is not a shared library");
    if (symbols && !symbols->empty() && std::memcmp(symbols->data(), "\x7F" "ELF", 4) != 0)
        return failed("the symbol image is not debug information");

    std::shared_ptr<Module> module(new Module);
    module->name_ = name;
    if (symbols) {
        auto path = MemoryFile(name + ".debug", *symbols);
        if (!path)
            return failed(path.error());
        module->symbolsPath_ = std::move(path.value());
        module->symbolsSize_ = symbols->size();
    }
    auto path = MemoryFile(name, image);
    if (!path)
        return failed(path.error());
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        return failed(fmt::format("the loader refused it: {}", error ? error : "unknown error"));
    }
    auto registerTypes = reinterpret_cast<void (*)(TypeRegistry&)>(::dlsym(handle, RegisterFunction));
    if (!registerTypes) {
        ::dlclose(handle);
        return failed(fmt::format("it exports no {} function", RegisterFunction));
    }
    try {
        registerTypes(module->types_);
    } catch (const std::exception& e) {
        module.reset();   // the types point into the library: gone before it is
        ::dlclose(handle);
        return failed(fmt::format("its registration failed: {}", e.what()));
    }
    module->handle_ = handle;
    std::lock_guard lock(Kept().mutex);
    Kept().modules.push_back(module);
    return std::shared_ptr<const Module>(module);
}

bool ModuleRuntime::IsModuleImage(std::span<const uint8_t> image)
{
    constexpr uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
    constexpr size_t typeOffset = 16;   // e_type, after the 16 identification bytes
    if (image.size() < 64 || std::memcmp(image.data(), magic, sizeof magic) != 0)
        return false;
    uint16_t type = static_cast<uint16_t>(image[typeOffset] | (image[typeOffset + 1] << 8));
    return type == 3;   // ET_DYN
}

} // namespace Engine::Modules
