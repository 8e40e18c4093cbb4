// Downloading a package of a few hundred bundles (about 200 MB) from zarn-serve on the loopback
// with 10 transfers at once, against the curl command-line tool fetching the same files with
// the same parallelism in the same run. The package is generated into a temporary folder.
// Prints the wall-time ratio (package manager / curl); the goal is at most 1.1.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"

namespace fs = std::filesystem;
using namespace Engine::Packages;

namespace {

constexpr int FileCount = 300;
constexpr size_t TotalBytes = 200u << 20;
constexpr int Parallel = 10;

struct Remote final : IRemoteAddressService {
    std::string base;
    std::string GetRemoteMainURL(const std::string& f) override { return base + "/" + f; }
    std::string GetRemoteFallbackURL(const std::string& f) override { return base + "/" + f; }
};

struct World {
    fs::path dir;
    PackageManifest manifest;
    pid_t server = -1;
    std::string url;
    std::vector<double> ours, curl;

    World()
    {
        dir = fs::temp_directory_path() / fmt::format("zarn-bench-download-{}", ::getpid());
        fs::remove_all(dir);
        Generate();
        StartServer();
        // One untimed pass of each, so that both start from the same warm page cache.
        RunCurl();
        RunOurs();
    }

    ~World()
    {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Generate()
    {
        auto source = dir / "source";
        fs::create_directories(source / "Data");
        std::ofstream(source / "package.json") << R"({"package": "DefaultPackage", "version": "1",
            "bundles": [{"name": "data", "paths": ["Data/"], "tags": ["Main"], "separately": true}]})";
        std::mt19937_64 random(42);
        std::string bytes(TotalBytes / FileCount, '\0');
        for (int i = 0; i < FileCount; ++i) {
            for (size_t j = 0; j + 8 <= bytes.size(); j += 8) {
                uint64_t v = random();
                std::memcpy(&bytes[j], &v, 8);
            }
            std::ofstream(source / "Data" / fmt::format("f{:03}.bytes", i), std::ios::binary) << bytes;
        }
        PackageBuildOptions options;
        options.source = source;
        options.output = dir / "server";
        manifest = PackageBuilder::Build(options).manifest;
        fs::remove_all(source);
    }

    void StartServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        std::string exe = ZARN_BINARY_DIR "/Tools/zarn-serve/zarn-serve";
        std::string folder = (dir / "server").string();
        server = ::fork();
        if (server == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execl(exe.c_str(), exe.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        FILE* out = ::fdopen(fds[0], "r");
        char line[128] = {0};
        int port = 0;
        if (!std::fgets(line, sizeof line, out) || std::sscanf(line, "listening 127.0.0.1:%d", &port) != 1)
            throw std::runtime_error("zarn-serve did not start");
        std::fclose(out);
        url = fmt::format("http://127.0.0.1:{}/DefaultPackage", port);
    }

    void ClearDownloads()
    {
        fs::remove_all(dir / "persistent");
        fs::remove_all(dir / "curl");
    }

    double RunOurs()
    {
        ClearDownloads();
        Engine::Runtime::I().ResetForTests();
        PackageManager::ResetForTests();
        PackageManager::Settings s;
        s.persistentRoot = dir / "persistent";
        s.streamingRoot = dir / "streaming";
        PackageManager::Configure(s);
        PackageManager::Initialize();
        auto package = PackageManager::CreatePackage("DefaultPackage");
        auto remote = std::make_shared<Remote>();
        remote->base = url;
        auto init = package->InitializeAsync(InitializeParameters::Host(nullptr, std::make_shared<BuiltinFileQuery>(), remote));
        auto update = [&](const std::shared_ptr<PackageOperation>& op) {
            while (!op->isDone()) {
                Engine::Runtime::I().Step();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (!op->Succeeded())
                throw std::runtime_error(op->Error());
        };
        update(init);
        auto manifestOp = package->UpdatePackageManifestAsync("1", true, 60);
        update(manifestOp);
        auto downloader = package->CreateResourceDownloader("Main", Parallel, 3, 60);
        if (downloader->TotalDownloadCount() != FileCount)
            throw std::runtime_error("unexpected download count");
        auto start = std::chrono::steady_clock::now();
        downloader->BeginDownload();
        // A frame loop that does nothing else: about 1000 frames a second.
        update(downloader);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double RunCurl()
    {
        ClearDownloads();
        fs::create_directories(dir / "curl");
        auto config = dir / "curl.cfg";
        {
            std::ofstream cfg(config);
            for (const auto& b : manifest.bundles)
                cfg << "url = \"" << url << "/" << b.fileName << "\"\noutput = \"" << (dir / "curl" / b.fileName).string()
                    << "\"\n";
        }
        std::string command = fmt::format("curl --no-progress-meter --fail --parallel --parallel-max {} -K {}",
            Parallel, config.string());
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0)
            throw std::runtime_error("curl failed");
        return seconds;
    }
};

World* world = nullptr;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_PackageDownloader(benchmark::State& state)
{
    for (auto _ : state) {
        double s = world->RunOurs();
        world->ours.push_back(s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TotalBytes));
}

void BM_CurlParallel(benchmark::State& state)
{
    for (auto _ : state) {
        double s = world->RunCurl();
        world->curl.push_back(s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TotalBytes));
}

BENCHMARK(BM_CurlParallel)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageDownloader)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    World w;
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!w.ours.empty() && !w.curl.empty())
        std::printf("download of %d files (%zu MB), %d at once: package manager %.3f s, curl %.3f s, ratio %.3f\n",
            FileCount, TotalBytes >> 20, Parallel, Median(w.ours), Median(w.curl), Median(w.ours) / Median(w.curl));
    Engine::Net::HttpClient::ResetForTests();
    PackageManager::ResetForTests();
    world = nullptr;
    return 0;
}
