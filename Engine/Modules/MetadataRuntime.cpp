#include "Engine/Modules/MetadataRuntime.h"

#include <cstring>

#include "Engine/Core/ModuleStates.h"

namespace Engine::Modules {

namespace {

constexpr uint8_t Magic[4] = {'Z', 'A', 'O', 'T'};
constexpr uint8_t Format = 1;
constexpr size_t HeaderSize = 7;
constexpr size_t MaxName = 255;

struct Installed {
    std::shared_ptr<IMetadataRuntime> runtime = std::make_shared<DefaultMetadataRuntime>();
};

std::shared_ptr<IMetadataRuntime>& Current() { return ModuleStates::I().Get<Installed>().runtime; }

} // namespace

std::string_view MetadataModeName(MetadataMode mode)
{
    switch (mode) {
    case MetadataMode::Consistent: return "Consistent";
    case MetadataMode::SuperSet: return "SuperSet";
    }
    return "Unknown";
}

std::string_view MetadataResultName(MetadataResult result)
{
    switch (result) {
    case MetadataResult::OK: return "OK";
    case MetadataResult::BadImage: return "BadImage";
    case MetadataResult::UnknownMode: return "UnknownMode";
    }
    return "Unknown";
}

std::vector<uint8_t> MetadataImage::Make(std::string_view assemblyName)
{
    std::vector<uint8_t> image(Magic, Magic + sizeof Magic);
    image.push_back(Format);
    image.push_back(static_cast<uint8_t>(assemblyName.size() & 0xFF));
    image.push_back(static_cast<uint8_t>(assemblyName.size() >> 8));
    image.insert(image.end(), assemblyName.begin(), assemblyName.end());
    return image;
}

Result<std::string> MetadataImage::Read(std::span<const uint8_t> image)
{
    if (image.size() < HeaderSize || std::memcmp(image.data(), Magic, sizeof Magic) != 0)
        return Fail("not a metadata image");
    if (image[4] != Format)
        return Fail("a metadata image of an unknown format");
    size_t length = image[5] | static_cast<size_t>(image[6]) << 8;
    if (length == 0 || length > MaxName || image.size() != HeaderSize + length)
        return Fail("a metadata image whose name does not fit it");
    std::string name(reinterpret_cast<const char*>(image.data() + HeaderSize), length);
    if (name.find('\0') != std::string::npos)
        return Fail("a metadata image whose name holds a zero byte");
    return name;
}

MetadataResult DefaultMetadataRuntime::LoadMetadataForAOTAssembly(std::span<const uint8_t> image, MetadataMode mode)
{
    if (mode != MetadataMode::Consistent && mode != MetadataMode::SuperSet)
        return MetadataResult::UnknownMode;
    return MetadataImage::Read(image) ? MetadataResult::OK : MetadataResult::BadImage;
}

IMetadataRuntime& MetadataRuntime::I() { return *Current(); }

void MetadataRuntime::Set(std::shared_ptr<IMetadataRuntime> runtime)
{
    Current() = runtime ? std::move(runtime) : std::make_shared<DefaultMetadataRuntime>();
}

} // namespace Engine::Modules
