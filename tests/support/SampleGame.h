#pragma once
// The sample game's content as the tests pack it in-process: its UI templates and its
// configuration tables (the database the build makes, packed as the store loads it), beside
// whatever images a test signs. Needs ZARN_SOURCE_DIR and ZARN_SAMPLE_CONFIG.
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Packages/PackageBuilder.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"
#include "tests/support/TestContent.h"

namespace TestSupport {

// The bundle rules of the sample's content (UI templates, tables, one bundle per image).
inline constexpr const char* SamplePackageJson = R"({"package": "DefaultPackage", "version": "1.0.0",
    "defaultTags": ["Main"], "bundles": [{"name": "ui", "paths": ["UI/"], "tags": ["Main"]},
    {"name": "config", "paths": ["Config/"], "tags": ["Main"]},
    {"name": "ilr", "paths": ["Data/ILR/"], "tags": ["Main"], "separately": true}]})";

// The packed form of the tables (or of other bytes standing in for them).
inline Engine::Packages::GeneratedAsset PackedConfig(const std::string& database)
{
    auto packed = Zarn::ZipUtils::Compress({reinterpret_cast<const uint8_t*>(database.data()), database.size()});
    return {"Config/Config.bytes", std::string(packed.begin(), packed.end())};
}

// The sample's UI templates and its tables.
inline std::vector<Engine::Packages::GeneratedAsset> SampleContent()
{
    std::vector<Engine::Packages::GeneratedAsset> assets;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZARN_SOURCE_DIR) / "Samples/Content/UI"))
        assets.push_back({"UI/" + entry.path().filename().string(), ReadBytes(entry.path())});
    assets.push_back(PackedConfig(ReadBytes(ZARN_SAMPLE_CONFIG)));
    return assets;
}

} // namespace TestSupport
