#pragma once
// A package built into a folder of its own, a content server on an ephemeral loopback port
// serving it, and a package manager whose device folders live in the same folder.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Engine/Services.h"
#include "Engine/Device.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/FileHash.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"
#include "tests/support/RunFrames.h"
#include "tests/support/TestContent.h"

namespace ContentTest {

namespace fs = std::filesystem;
using namespace Engine::Packages;

using Engine::TextAsset;
using TestSupport::Bytes;
using TestSupport::MakeTempDir;
using TestSupport::RunFrames;
using TestSupport::RunFramesUntil;
using TestSupport::TestRemote;
using TestSupport::WriteFile;

// The bound of a load or an update: frames of at least a millisecond each, some 20 s.
constexpr int LoadFrames = 20000;

// The source of a package: a few text assets, a template and a scene under "Main", and one
// file per bundle so that faults can target single files.
inline void WriteSource(const fs::path& source, const std::string& version, int bigFiles = 4, size_t bigSize = 64 * 1024)
{
    WriteFile(source / "package.json",
        R"({"package": "DefaultPackage", "version": ")" + version + R"(", "defaultTags": ["Main"],
            "bundles": [{"name": "data", "paths": ["Data/"], "tags": ["Main", "Data"], "separately": true}]})");
    WriteFile(source / "Config/Config.txt", "config of " + version);
    WriteFile(source / "UI/UIRoot.prefab",
        R"({"name": "UIRoot", "children": [{"name": "Layer", "components": [{"type": "Badge", "fields": {"text": "layer"}}]}]})");
    WriteFile(source / "Scenes/Battle.scene", R"({"name": "Battle", "objects": [{"name": "Arena"}]})");
    for (int i = 0; i < bigFiles; ++i)
        WriteFile(source / ("Data/blob" + std::to_string(i) + ".bytes"), Bytes(bigSize, static_cast<unsigned>(i + 1)));
}

inline bool CacheIsVerified(const std::shared_ptr<AssetPackage>& package, const PackageManifest& manifest, size_t& files)
{
    files = 0;
    for (const auto& b : manifest.bundles) {
        auto path = fs::path(package->CacheFolder()) / b.fileName;
        if (!fs::exists(path))
            continue;
        ++files;
        if (Sha256FileHex(path).value_or("") != b.hash)
            return false;
    }
    return true;
}

inline size_t CountFiles(const fs::path& folder)
{
    size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

} // namespace ContentTest

#include <gtest/gtest.h>

#include "Tools/zarn-serve/ContentServer.h"

namespace ContentTest {

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("pkg");
        Engine::Services::Restart();
        PackageManager::Settings s;
        s.persistentRoot = dir / "persistent";
        s.streamingRoot = dir / "streaming";
        // Retries come soon; a server's Retry-After of a second is still honoured.
        s.retryDelaySeconds = 0.02;
        s.maxRetryDelaySeconds = 2;
        PackageManager::Configure(s);
        PackageManager::Initialize();
    }

    void TearDown() override
    {
        Engine::Services::Restart();
        if (server)
            server->Stop();
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Builds the package into the server folder (and the built-in copy of the tagged bundles).
    PackageManifest Build(const std::string& version, int bigFiles = 4, size_t bigSize = 64 * 1024,
        std::vector<std::string> builtinTags = {}, bool builtin = false)
    {
        WriteSource(dir / ("src-" + version), version, bigFiles, bigSize);
        PackageBuildOptions o;
        o.source = dir / ("src-" + version);
        o.output = dir / "server";
        if (builtin)
            o.streaming = dir / "streaming";
        o.builtinTags = std::move(builtinTags);
        return PackageBuilder::Build(o).value().manifest;
    }

    void Serve(double stall = 3)
    {
        Zarn::Tools::ContentServer::Options options;
        options.stallSeconds = stall;
        Serve(options);
    }

    // A server with its own options, on the port given (0: any free one).
    void Serve(const Zarn::Tools::ContentServer::Options& options, int port = 0)
    {
        if (server)
            server->Stop();
        server = std::make_unique<Zarn::Tools::ContentServer>(dir / "server", options);
        server->Start(port);
    }

    std::string ServedPath(const PackageBundle& b) const { return "DefaultPackage/" + b.fileName; }
    fs::path TempFolder() const { return dir / "persistent/Packages/DefaultPackage/Temp"; }

    // Whatever a download left in Temp: only bundles' partial files, each the start of its
    // bundle as the server has it (or all of it, when a launch ended before the check).
    // Returns how many there are.
    size_t CheckPartials(const PackageManifest& manifest) const
    {
        size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(TempFolder(), ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            bool known = false;
            for (const auto& b : manifest.bundles) {
                if (name != b.fileName + ".part")
                    continue;
                known = true;
                std::string part = TestSupport::ReadBytes(it->path());
                std::string whole = TestSupport::ReadBytes(dir / "server" / ServedPath(b));
                EXPECT_FALSE(part.empty()) << name;
                EXPECT_LE(part.size(), whole.size()) << name;
                EXPECT_EQ(whole.substr(0, part.size()), part) << name;
            }
            EXPECT_TRUE(known) << name;
            ++n;
        }
        return n;
    }

    std::string Base() const { return server->url() + "/DefaultPackage"; }

    // One launch: a fresh package manager on the same folders.
    void Relaunch()
    {
        auto s = PackageManager::settings();
        PackageManager::ResetForTests();
        PackageManager::Configure(s);
        PackageManager::Initialize();
    }

    template <class Op>
    bool Await(const std::shared_ptr<Op>& op, int frames = LoadFrames)
    {
        return RunFramesUntil(frames, [&] { return op->isDone(); }) && op->Succeeded();
    }

    std::shared_ptr<AssetPackage> InitHost()
    {
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto init = package->InitializeAsync(InitializeParameters::Host(nullptr, std::make_shared<BuiltinFileQuery>(),
            std::make_shared<TestRemote>(Base())));
        EXPECT_TRUE(Await(init)) << init->Error();
        return package;
    }

    // Host start-up up to the downloader: newest version, then its manifest.
    std::shared_ptr<AssetPackage> UpdateHost()
    {
        auto package = InitHost();
        auto version = package->RequestPackageVersionAsync(false, 10);
        EXPECT_TRUE(Await(version)) << version->Error();
        auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), true, 10);
        EXPECT_TRUE(Await(manifest)) << manifest->Error();
        return package;
    }

    fs::path dir;
    std::unique_ptr<Zarn::Tools::ContentServer> server;
};

} // namespace ContentTest
