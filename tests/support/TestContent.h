#pragma once
// Content for the network and package tests: deterministic bytes, files written in one go, and
// a remote-address service of the content server's layout <base>/<file>.
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Engine/Packages/PackageManager.h"
#include "Engine/Packages/PackageServices.h"

namespace TestSupport {

// A new empty folder of the test's own in the system's temporary folder, "zarn-<tag>-...".
inline std::filesystem::path MakeTempDir(const std::string& tag)
{
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path()
        / ("zarn-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Deterministic bytes, different for each seed.
inline std::string Bytes(size_t size, unsigned seed)
{
    std::string out(size, '\0');
    uint32_t x = 2463534242u ^ (seed * 2654435761u);
    for (auto& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh package manager whose device folders (persistent data, built-in copy) are in the folder.
inline void FreshPackageManager(const std::filesystem::path& dir)
{
    using Engine::Packages::PackageManager;
    PackageManager::ResetForTests();
    PackageManager::Settings s;
    s.persistentRoot = dir / "persistent";
    s.streamingRoot = dir / "streaming";
    PackageManager::Configure(s);
    PackageManager::Initialize();
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TestRemote final : public Engine::Packages::IRemoteAddressService {
public:
    explicit TestRemote(std::string base) : base_(std::move(base)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override { return base_ + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) override { return base_ + "/" + fileName; }

private:
    std::string base_;
};

} // namespace TestSupport
