// The configuration step: the game's tables, one SQLite database file, packed as a zlib stream
// at the location the configuration store loads at start-up.
#include <filesystem>
#include <optional>
#include <string>

#include "Engine/IO/FileReader.h"
#include "Tools/zarn-pack/PackStep.h"
#include "Zarn_MainLibrary/Library/Manager/SqliteMgr/SqliteMgr.h"
#include "Zarn_MainLibrary/Library/Utils/ZipUtils.h"

namespace ZarnPack {

namespace {

namespace fs = std::filesystem;

// Every SQLite database file begins with these 16 bytes.
constexpr std::string_view DatabaseHeader{"SQLite format 3\0", 16};

// The option only records a path; reading, checking and packing wait for Run, and without --config
// the step adds nothing to the build.
class ConfigStep final : public PackStep {
public:
    std::string_view Name() const override { return "config"; }

    std::vector<ZarnTool::Option> Options() const override
    {
        return {{"config", "FILE",
            "the configuration tables (an SQLite database), packed into " + std::string(Zarn::SqliteMgr::ConfigLocation)}};
    }

    Engine::Status TakeOption(std::string_view, const std::string& value) override
    {
        // The name is ignored because the step has a single option. Given twice, the last value
        // wins.
        file_ = value;
        return Engine::Ok();
    }

    Engine::Status Run(Engine::Packages::PackageBuildOptions& build) override
    {
        if (!file_)
            return Engine::Ok();
        // "--config=" stores an empty path, which still counts as given and so reaches this check.
        if (auto found = RequireFile(*file_, "the configuration file"); !found)
            return found;
        auto bytes = Engine::IO::ReadFile(*file_);
        if (!bytes)
            return Engine::Fail(bytes.error());
        // Checked on the raw bytes, before compression hides them. The header includes its closing
        // zero byte, and a file shorter than 16 bytes fails too.
        if (!bytes->starts_with(DatabaseHeader))
            return Engine::Fail(file_->string() + " is not an SQLite database");
        auto packed = Zarn::ZipUtils::Compress({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
        // Appended to what other steps have generated; the asset's path is the configured location
        // plus ".bytes".
        build.generated.push_back(
            {std::string(Zarn::SqliteMgr::ConfigLocation) + ".bytes", std::string(packed.begin(), packed.end())});
        return Engine::Ok();
    }

private:
    // Empty means the option was not given.
    std::optional<fs::path> file_;
};

} // namespace

std::unique_ptr<PackStep> MakeConfigStep() { return std::make_unique<ConfigStep>(); }

} // namespace ZarnPack
