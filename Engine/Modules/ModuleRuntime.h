#pragma once
// Loads modules (native shared libraries of game code) from memory and tells what they
// registered. An image is written to an anonymous in-memory file (memfd), sealed, and opened
// by the dynamic loader through its /proc/self/fd path; no file is written anywhere. The
// loader matches libraries by path, so every memfd stays open for the life of the process:
// a reused descriptor number would hand back the library loaded through it before. Loaded
// modules are never unloaded.
//
// The runtime checks what it is given is a shared library but trusts its content: callers
// verify an image's signature before they hand it over (see ImageSignature.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Core/Result.h"
#include "Engine/Modules/TypeRegistry.h"

namespace Engine::Modules {

class Module {
public:
    const std::string& name() const { return name_; }
    // The type of that full name; none when the module did not register it.
    const TypeInfo* GetType(std::string_view fullName) const { return types_.Find(fullName); }
    const TypeRegistry& types() const { return types_; }
    // The detached debug information loaded with the module, as a path a debugger can open;
    // empty when it was loaded without.
    const std::string& symbolsPath() const { return symbolsPath_; }
    size_t symbolsSize() const { return symbolsSize_; }

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    friend class ModuleRuntime;
    Module() = default;

    std::string name_;
    void* handle_ = nullptr;
    TypeRegistry types_;
    std::string symbolsPath_;
    size_t symbolsSize_ = 0;
};

class ModuleRuntime {
public:
    // The function every module exports (ZARN_MODULE defines it).
    static constexpr const char* RegisterFunction = "ZarnRegisterModule";

    // Loads the image as a module named `name` and runs its registration. With `symbols`, the
    // detached debug information is kept beside it. Fails, naming the module, when the image
    // is not a shared library, the loader refuses it, it has no registration function, or its
    // registration throws.
    static Result<std::shared_ptr<const Module>> Load(std::string name, std::span<const uint8_t> image,
        std::optional<std::span<const uint8_t>> symbols = std::nullopt);

    // Whether the bytes are a shared library at all: how a decrypted image tells the right key
    // from a wrong one whose padding happened to read as valid.
    static bool IsModuleImage(std::span<const uint8_t> image);
};

} // namespace Engine::Modules
