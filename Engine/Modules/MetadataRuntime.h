#pragma once
// The ahead-of-time metadata runtime: it is given the metadata image of a precompiled
// assembly, in a mode, and answers with a result code. The default runtime accepts any
// well-formed image; tests and other builds install their own.
//
// A metadata image is  "ZAOT" | format 1 | name length (2 bytes, little end first) | name,
// the assembly's file name ("Zarn.dll") in UTF-8, 1 to 255 bytes without a zero byte.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Result.h"

namespace Engine::Modules {

enum class MetadataMode { Consistent, SuperSet };
enum class MetadataResult { OK, BadImage, UnknownMode };

std::string_view MetadataModeName(MetadataMode mode);     // "Consistent", "SuperSet"
std::string_view MetadataResultName(MetadataResult result); // "OK", "BadImage", "UnknownMode"

class IMetadataRuntime {
public:
    virtual ~IMetadataRuntime() = default;
    virtual MetadataResult LoadMetadataForAOTAssembly(std::span<const uint8_t> image, MetadataMode mode) = 0;
};

class MetadataImage {
public:
    static std::vector<uint8_t> Make(std::string_view assemblyName);
    // The assembly name of a well-formed image.
    static Result<std::string> Read(std::span<const uint8_t> image);
};

class DefaultMetadataRuntime final : public IMetadataRuntime {
public:
    MetadataResult LoadMetadataForAOTAssembly(std::span<const uint8_t> image, MetadataMode mode) override;
};

class MetadataRuntime {
public:
    static IMetadataRuntime& I();
    // None restores the default runtime.
    static void Set(std::shared_ptr<IMetadataRuntime> runtime);
};

} // namespace Engine::Modules
