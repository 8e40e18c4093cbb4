// The hot-fix step: the game's code images and the ahead-of-time metadata images, encrypted
// with the build's hot-fix seed (all but the plain symbol images) and signed with the release
// number given, as assets under the hot-fix folder of the content.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "App/AOTGenericReferences.h"
#include "Engine/IO/FileReader.h"
#include "Engine/Modules/ImageSignature.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "Tools/zarn-pack/PackStep.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"
#include "Zarn_MainLibrary/Settings.h"

namespace ZarnPack {

namespace {

namespace fs = std::filesystem;
using Engine::Modules::ImageSignature;

// Marks a symbol image, which is signed but not encrypted.
constexpr std::string_view SymbolSuffix = "_pdb";

// An image name is a file name the content can hold as it is: letters, digits, '.', '_', '-'.
bool ValidImageName(const std::string& name)
{
    // "ZarnHot_pdb" passes; an empty name, ".hidden" and "my image" do not.
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // Spelled-out ranges keep the test independent of the locale and refuse every
               // non-ASCII byte.
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
           });
}

// Options are only recorded as they arrive; Run checks that they fit together, loads the key once,
// then sends the folder's images and after them the metadata images through Add. A failure
// part-way leaves the images already added in the build's generated list, so a failed status means
// that list is incomplete.
class HotFixStep final : public PackStep {
public:
    std::string_view Name() const override { return "hotfix"; }

    std::vector<ZarnTool::Option> Options() const override
    {
        return {
            {"hotfix", "DIR",
                "hot-fix images (ZarnHot, ZarnHot_pdb, AppHot): encrypted (not the _pdb symbol\n"
                "images) and signed into Data/ILR/, with one metadata image per ahead-of-time\n"
                "assembly"},
            {"release", "N",
                "release number signed into every hot-fix image (0 to " + std::to_string(ImageSignature::MaxRelease) +
                    "; needed\nwith --hotfix): a device refuses images older than the newest it has loaded"},
            {"sign-key", "FILE", "private key of the signatures (default: the build's development key)"},
        };
    }

    Engine::Status TakeOption(std::string_view option, const std::string& value) override
    {
        if (option == "hotfix") {
            folder_ = value;
        } else if (option == "release") {
            // Parsed on arrival, so a malformed number fails here even when --hotfix is absent.
            auto release = ParseRelease(value);
            if (!release)
                return Engine::Fail(release.error());
            release_ = *release;
        } else {
            // Whatever is neither of the two names above lands here as the key file; a new entry
            // in Options needs its own branch.
            keyFile_ = value;
        }
        return Engine::Ok();
    }

    Engine::Status Run(Engine::Packages::PackageBuildOptions& build) override
    {
        // Without --hotfix the step does nothing, and a release or key given alone has no effect.
        if (!folder_)
            return Engine::Ok();
        // The optional tells "not given" from release 0, which is valid. Add dereferences it
        // without a test and depends on this check.
        if (!release_)
            return Engine::Fail("--hotfix needs --release N, the release number the images are signed with");
        if (auto found = RequireFolder(*folder_, "the hot-fix folder"); !found)
            return found;
        auto key = LoadKey();
        if (!key)
            return Engine::Fail(key.error());
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code passed in, a listing failure ends the loop instead of throwing, so
        // it must be tested afterwards. Subfolders are skipped, not searched.
        for (fs::directory_iterator it(*folder_, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file())
                files.push_back(it->path());
        if (ec)
            return Engine::Fail("cannot list the hot-fix folder " + folder_->string() + ": " + ec.message());
        // Directory order is unspecified; sorting gives the same files the same order in every
        // build.
        std::sort(files.begin(), files.end());
        if (files.empty())
            return Engine::Fail("no hot-fix images in " + folder_->string());
        for (const auto& file : files) {
            std::string name = file.filename().string();
            // One unsuitable name stops the whole step; the file is not quietly left out.
            if (!ValidImageName(name))
                return Engine::Fail("\"" + name + "\" is not a hot-fix image name");
            // The name must be longer than the suffix: "ZarnHot_pdb" is a symbol image, while a
            // file called just "_pdb" is encrypted like code.
            bool symbols = name.size() > SymbolSuffix.size() && name.ends_with(SymbolSuffix);
            auto bytes = Engine::IO::ReadFile(file);
            if (!bytes)
                return Engine::Fail(bytes.error());
            if (auto added = Add(build, name, {bytes->begin(), bytes->end()}, !symbols, *key); !added)
                return added;
        }
        // Metadata images are made from the list, not read from the folder, and are always
        // encrypted. Make receives the full entry, while the asset takes the shortened name: an
        // entry "A.B.dll" would be stored as "A.B".
        for (std::string_view entry : ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList) {
            std::string name(fs::path(entry).stem().string());   // only the last extension goes
            if (auto added = Add(build, name, Engine::Modules::MetadataImage::Make(entry), true, *key); !added)
                return added;
        }
        return Engine::Ok();
    }

private:
    Engine::Result<Engine::Modules::SigningKey> LoadKey() const
    {
        // A key given with --sign-key takes precedence over the path built into the tool.
        std::string path = keyFile_ ? keyFile_->string() : std::string(ZARN_DEV_SIGNING_KEY);
        if (path.empty())
            return Engine::Fail("no signing key: this build verifies with a given public key, so pass "
                                "its private key with --sign-key");
        if (auto found = RequireFile(path, "the signing key file"); !found)
            return Engine::Fail(found.error());
        auto text = Engine::IO::ReadFile(path);
        if (!text)
            return Engine::Fail(text.error());
        // The key file holds the key as hexadecimal text, not raw bytes.
        auto key = ImageSignature::FromHex(*text);
        if (!key)
            return Engine::Fail(path + ": " + key.error());
        // A mismatch is only noted on stderr; the images are still signed with the key that was
        // loaded.
        if (ImageSignature::PublicKeyOf(key.value()) != Zarn::ContentKeys::HotFixPublicKey())
            std::fprintf(stderr, "zarn-pack: note: %s is not the key this build's player verifies with\n", path.c_str());
        return key.value();
    }

    Engine::Status Add(Engine::Packages::PackageBuildOptions& build, const std::string& name, std::vector<uint8_t> bytes,
        bool encrypt, const Engine::Modules::SigningKey& key) const
    {
        if (encrypt) {
            // Encryption comes before signing, so the signature covers the bytes as they are
            // stored and can be checked without decrypting. Swapping the two steps would change
            // what a verifier has to check.
            auto encrypted = Zarn::MD5Utils::EncryptDES(std::optional(std::move(bytes)), Zarn::ContentKeys::HotFixSeed());
            if (!encrypted)
                return Engine::Fail("cannot encrypt the hot-fix image " + name);
            // The vector was moved from for the encryption and must be refilled before it is
            // signed.
            bytes = std::move(*encrypted);
        }
        auto image = ImageSignature::Sign(bytes, name, *release_, key);
        // "ZarnHot" becomes "ZarnHot.bytes" under the hot-fix folder, while the signature is made
        // with the bare name.
        build.generated.push_back({std::string(Zarn::Settings::HoxFixBundleDir) + name + ".bytes",
            std::string(image.begin(), image.end())});
        return Engine::Ok();
    }

    // Digits only, no sign: "-1" or "+1" are no release numbers.
    static Engine::Result<uint32_t> ParseRelease(const std::string& text)
    {
        uint32_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end check refuses trailing text: "12a" parses as 12 but stops at the "a". A number
        // too large for 32 bits, such as "4294967296", sets the error, and a smaller one can still
        // exceed MaxRelease.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > ImageSignature::MaxRelease)
            return Engine::Fail("--release takes a whole number from 0 to " + std::to_string(ImageSignature::MaxRelease) +
                                ", not '" + text + "'");
        return value;
    }

    std::optional<fs::path> folder_;
    std::optional<uint32_t> release_;
    std::optional<fs::path> keyFile_;
};

} // namespace

// The class is local to this file, so other code gets the step through this function and sees only
// the PackStep interface.
std::unique_ptr<PackStep> MakeHotFixStep() { return std::make_unique<HotFixStep>(); }

} // namespace ZarnPack
