// zarn-keygen: the development signing key of a build that was given no public key.
//
//   zarn-keygen KEY_FILE PUBLIC_KEY_INCLUDE
//   zarn-keygen --help | --version
//
// Makes a new private key in KEY_FILE (readable by its owner only) unless the file holds one
// already, and writes its public key as the 32 bytes of a C initializer to
// PUBLIC_KEY_INCLUDE, which the framework compiles in. An existing key is kept, so a rebuild
// keeps the images it signed valid.
#include <sys/stat.h>

#include <cstdio>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "Engine/IO/FileReader.h"
#include "Engine/Modules/ImageSignature.h"
#include "Tools/zarn-pack/CommandLine.h"

namespace fs = std::filesystem;
using Engine::Modules::ImageSignature;

namespace {

constexpr std::string_view Tool = "zarn-keygen";

std::string Usage(const std::vector<ZarnTool::Option>& options)
{
    return "usage: zarn-keygen KEY_FILE PUBLIC_KEY_INCLUDE\n\n"
           "Makes a new private signing key in KEY_FILE (readable by its owner only) unless the file\n"
           "holds one already, and writes its public key to PUBLIC_KEY_INCLUDE as the 32 bytes of a\n"
           "C initializer.\n\n"
           "Options:\n" +
           ZarnTool::FormatOptions(options);
}

Engine::Status WriteKeyFile(const fs::path& path, const std::string& text)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    auto temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        ::chmod(temporary.c_str(), 0600);
        out << text << '\n';
        if (!out.flush())
            return Engine::Fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, path, ec);
    if (ec)
        return Engine::Fail("cannot write " + path.string() + ": " + ec.message());
    return Engine::Ok();
}

// The key the file holds, or a new one written to it.
Engine::Result<Engine::Modules::SigningKey> KeptOrNewKey(const fs::path& keyFile)
{
    std::error_code ec;
    if (fs::exists(keyFile, ec)) {
        auto text = Engine::IO::ReadFile(keyFile);
        if (!text)
            return Engine::Fail(text.error());
        auto read = ImageSignature::FromHex(text.value());
        if (!read)
            return Engine::Fail(keyFile.string() + ": " + read.error());
        return read.value();
    }
    auto key = ImageSignature::NewSigningKey();
    if (!key)
        return key;
    if (auto written = WriteKeyFile(keyFile, ImageSignature::ToHex(*key)); !written)
        return Engine::Fail(written.error());
    return key;
}

} // namespace

int main(int argc, char** argv)
{
    auto options = ZarnTool::CommonOptions();
    int status = ZarnTool::ReadOptions(argc, argv, Tool, options, Usage(options), [](size_t, const std::string&) { return Engine::Ok(); });
    if (status >= 0)
        return status;
    if (argc - optind != 2)
        return ZarnTool::UsageError(Tool, "KEY_FILE and PUBLIC_KEY_INCLUDE are needed");
    fs::path keyFile = argv[optind], include = argv[optind + 1];
    auto key = KeptOrNewKey(keyFile);
    if (!key) {
        std::fprintf(stderr, "zarn-keygen: %s\n", key.error().c_str());
        return 1;
    }
    auto pub = ImageSignature::PublicKeyOf(*key);
    std::string text = "// Made by zarn-keygen from the development key of this build folder.\n";
    for (size_t i = 0; i < pub.size(); ++i)
        text += fmt::format("0x{:02x},{}", pub[i], i % 8 == 7 ? "\n" : " ");
    std::error_code ec;
    fs::create_directories(include.parent_path(), ec);
    std::ofstream(include, std::ios::binary | std::ios::trunc) << text;
    return 0;
}
