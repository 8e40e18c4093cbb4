// Downloading a package of a few hundred bundles (about 200 MB) from zarn-serve on the loopback
// with 10 transfers at once, against the curl command-line tool fetching the same files with
// the same parallelism into files in the same run. The package manager runs in a frame loop as
// fast as frames go and in one paced at 60 frames a second. The package is generated into a
// temporary folder. Prints the wall-time ratios (package manager / curl; the goal is at most
// 1.1 in both loops), the connections each used, and the server's own throughput (curl
// fetching the same files into /dev/null), which must stay well above the clients' so that
// they are what is measured.
#include <benchmark/benchmark.h>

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

#include "Engine/Services.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"
#include "Tools/zarn-serve/ContentServer.h"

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

struct Figures {
    std::vector<double> seconds;
    int connections = 0;   // of the last run
};

struct World {
    fs::path dir;
    PackageManifest manifest;
    std::unique_ptr<Zarn::Tools::ContentServer> server;
    std::string url;
    Figures ours, ours60, curl, serverOnly;

    World()
    {
        dir = fs::temp_directory_path() / fmt::format("zarn-bench-download-{}", ::getpid());
        fs::remove_all(dir);
        Generate();
        server = std::make_unique<Zarn::Tools::ContentServer>(dir / "server");
        int port = server->Start(0);
        url = fmt::format("http://127.0.0.1:{}/DefaultPackage", port);
        // One untimed pass of each, so that both start from the same warm page cache.
        RunCurl(false);
        RunOurs(0);
    }

    ~World()
    {
        server->Stop();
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
        manifest = PackageBuilder::Build(options).value().manifest;
        fs::remove_all(source);
    }

    void ClearDownloads()
    {
        fs::remove_all(dir / "persistent");
        fs::remove_all(dir / "curl");
    }

    // framesPerSecond 0: frames as fast as they go (a short pause between them).
    double RunOurs(int framesPerSecond)
    {
        ClearDownloads();
        // Each run is a launch of its own, with no connection left from the one before.
        Engine::Net::HttpClient::ResetForTests();
        Engine::Services::Restart();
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
        using Clock = std::chrono::steady_clock;
        auto frame = framesPerSecond > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))
                                         : Clock::duration(std::chrono::microseconds(200));
        // The operation is done in the frame that delivers its end; the wait for the next
        // frame does not count.
        auto update = [&](const std::shared_ptr<PackageOperation>& op) {
            auto next = Clock::now();
            while (!op->isDone()) {
                Engine::Runtime::I().Step();
                if (op->isDone())
                    break;
                next += frame;
                std::this_thread::sleep_until(next);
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
        int connectionsBefore = server->connections();
        auto start = Clock::now();
        downloader->BeginDownload();
        update(downloader);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        (framesPerSecond > 0 ? ours60 : ours).connections = server->connections() - connectionsBefore;
        return seconds;
    }

    // Into files as the package manager does, or into /dev/null to see what the server gives.
    double RunCurl(bool discard)
    {
        ClearDownloads();
        fs::create_directories(dir / "curl");
        auto config = dir / "curl.cfg";
        {
            std::ofstream cfg(config);
            for (const auto& b : manifest.bundles)
                cfg << "url = \"" << url << "/" << b.fileName << "\"\noutput = \""
                    << (discard ? std::string("/dev/null") : (dir / "curl" / b.fileName).string()) << "\"\n";
        }
        std::string command = fmt::format("curl --no-progress-meter --fail --parallel --parallel-max {} -K {}",
            Parallel, config.string());
        int connectionsBefore = server->connections();
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0)
            throw std::runtime_error("curl failed");
        (discard ? serverOnly : curl).connections = server->connections() - connectionsBefore;
        return seconds;
    }
};

World* world = nullptr;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Best(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

template <class Run>
void Measure(benchmark::State& state, Figures& figures, Run run)
{
    for (auto _ : state) {
        double s = run();
        figures.seconds.push_back(s);
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TotalBytes));
}

void BM_CurlParallel(benchmark::State& state)
{
    Measure(state, world->curl, [] { return world->RunCurl(false); });
}

void BM_PackageDownloader(benchmark::State& state)
{
    Measure(state, world->ours, [] { return world->RunOurs(0); });
}

void BM_PackageDownloader60fps(benchmark::State& state)
{
    Measure(state, world->ours60, [] { return world->RunOurs(60); });
}

void BM_ServerOnly(benchmark::State& state)
{
    Measure(state, world->serverOnly, [] { return world->RunCurl(true); });
}

BENCHMARK(BM_CurlParallel)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageDownloader)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageDownloader60fps)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerOnly)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    World w;
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto row = [&](const char* name, const Figures& f) {
        if (f.seconds.empty() || w.curl.seconds.empty())
            return;
        std::printf("%-28s median %.3f s (ratio %.3f), best %.3f s (ratio %.3f), %d connections\n", name,
            Median(f.seconds), Median(f.seconds) / Median(w.curl.seconds), Best(f.seconds),
            Best(f.seconds) / Best(w.curl.seconds), f.connections);
    };
    std::printf("download of %d files (%zu MB), %d at once, against curl into files:\n", FileCount, TotalBytes >> 20,
        Parallel);
    row("curl into files", w.curl);
    row("package manager, free frames", w.ours);
    row("package manager, 60 fps", w.ours60);
    if (!w.serverOnly.seconds.empty())
        std::printf("zarn-serve throughput (curl into /dev/null): median %.0f MB/s, best %.0f MB/s\n",
            static_cast<double>(TotalBytes >> 20) / Median(w.serverOnly.seconds),
            static_cast<double>(TotalBytes >> 20) / Best(w.serverOnly.seconds));
    Engine::Net::HttpClient::ResetForTests();
    PackageManager::ResetForTests();
    world = nullptr;
    return 0;
}
