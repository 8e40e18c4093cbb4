/*
 * Lists the content steps of a package build and checks that paths named by the caller exist and
 * have the right kind. Both public checks go through one helper, so their messages share one form.
 */
#include <system_error>

#include "Tools/zarn-pack/PackStep.h"

namespace ZarnPack {

namespace fs = std::filesystem;

std::vector<std::unique_ptr<PackStep>> MakeSteps()
{
    // The package itself needs no step; content steps register here.
    std::vector<std::unique_ptr<PackStep>> steps;
    steps.push_back(MakeConfigStep());
    steps.push_back(MakeHotFixStep());
    return steps;
}

namespace {

// The path's links are followed, so a link to a folder passes as a folder.
Engine::Status Require(const fs::path& path, std::string_view what, fs::file_type type, std::string_view kind)
{
    std::error_code ec;
    auto status = fs::status(path, ec);
    std::string named = std::string(what) + " " + path.string();
    // Tested before ec, because a missing path can set ec too and would then be reported as
    // unreachable.
    if (status.type() == fs::file_type::not_found)
        return Engine::Fail(named + " does not exist");
    if (ec)
        return Engine::Fail("cannot reach " + named + ": " + ec.message());
    if (status.type() != type)
        return Engine::Fail(named + " is not a " + std::string(kind));
    return Engine::Ok();
}

} // namespace

Engine::Status RequireFolder(const fs::path& path, std::string_view what)
{
    return Require(path, what, fs::file_type::directory, "folder");
}

Engine::Status RequireFile(const fs::path& path, std::string_view what)
{
    return Require(path, what, fs::file_type::regular, "file");
}

} // namespace ZarnPack
