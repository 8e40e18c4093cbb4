// The whole content update of the start-up (from the first package step, the package's
// initialisation, through the version and manifest requests to the end of the download),
// against the curl command-line tool fetching the same files with the same parallelism into
// files. Both fetch from nginx on the loopback, started by this program with a configuration,
// prefix, pid file and logs of its own in a temporary folder, serving a package of a few
// hundred bundles of mixed sizes. The update runs in a frame loop paced at 60 frames a second
// and in one that runs frames as fast as they go; each round runs curl and both loops, one
// after the other, so that all three meet the same machine. Prints the median ratios (update /
// curl) beside their goals, the median difference in frames at 60 frames a second, and nginx's
// own throughput (curl into /dev/null), which must stay well above the clients' so that they
// are what is measured. Without nginx it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

#include "Engine/Core/Log.h"
#include "Engine/Services.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageFiles.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionCheckMgr.h"
#include "Zarn_MainLibrary/Library/Manager/VersionCheckMgr/VersionUpdateOperation.h"
#include "Zarn_MainLibrary/Settings.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace Engine::Packages;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FileCount = 240;
constexpr size_t SmallestFile = 2u << 10;
constexpr size_t LargestFile = 4u << 20;
constexpr int Parallel = 10;   // the start-up's downloader runs 10 at once
constexpr int Rounds = 7;
constexpr double FrameSeconds = 1.0 / 60;
// The goals: at 60 frames a second at most curl's time and 5 frames, as fast as frames go at
// most 1.1 times curl's.
constexpr double GoalFrames60 = 5;
constexpr double GoalRatioFree = 1.1;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int Spawn(const std::vector<std::string>& args, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int Wait(int pid)
{
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FindNginx()
{
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

int FreePort()
{
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// nginx serving one folder on 127.0.0.1, from a folder of its own; stopped by its pid.
class Nginx {
public:
    Nginx(const std::string& binary, const fs::path& root, const fs::path& work)
    {
        fs::create_directories(work);
        for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) {
            int port = FreePort();
            auto conf = work / "nginx.conf";
            std::ofstream(conf) << fmt::format(R"(daemon off;
worker_processes 2;
pid {0}/nginx.pid;
lock_file {0}/nginx.lock;
error_log {0}/error.log;
events {{ worker_connections 256; }}
http {{
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  client_body_temp_path {0}/body;
  proxy_temp_path {0}/proxy;
  fastcgi_temp_path {0}/fastcgi;
  uwsgi_temp_path {0}/uwsgi;
  scgi_temp_path {0}/scgi;
  server {{
    listen 127.0.0.1:{1};
    root {2};
  }}
}}
)", work.string(), port, root.string());
            int pid = Spawn({binary, "-p", work.string() + "/", "-c", conf.string(), "-e", (work / "error.log").string()},
                true);
            url_ = fmt::format("http://127.0.0.1:{}/", port);
            for (int i = 0; i < 100 && pid > 0; ++i) {
                if (Wait(Spawn({"curl", "-sf", "-o", "/dev/null", url_ + "DefaultPackage/" + probe_}, true)) == 0) {
                    pid_ = pid;
                    break;
                }
                if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (pid_ <= 0 && pid > 0) {
                ::kill(pid, SIGTERM);
                Wait(pid);
            }
        }
        if (pid_ <= 0)
            throw std::runtime_error("nginx did not start; see " + (work / "error.log").string());
    }
    ~Nginx()
    {
        ::kill(pid_, SIGTERM);
        Wait(pid_);
    }
    const std::string& url() const { return url_; }
    static inline std::string probe_;

private:
    int pid_ = -1;
    std::string url_;
};

struct Run {
    double seconds = 0;
    int frames = 0;
};

struct World {
    fs::path dir;
    PackageManifest manifest;
    uint64_t totalBytes = 0;
    std::unique_ptr<Nginx> nginx;
    std::vector<double> curl, ours60, oursFree, serverOnly;
    std::vector<double> ratio60, ratioFree, frames60;

    explicit World(const std::string& nginxBinary)
    {
        dir = fs::temp_directory_path() / fmt::format("zarn-bench-download-{}", ::getpid());
        fs::remove_all(dir);
        Generate();
        // nginx's workers may run as another user: they read the served folder.
        for (auto p = dir / "www" / "DefaultPackage"; p != dir.parent_path(); p = p.parent_path())
            ::chmod(p.c_str(), 0755);
        Nginx::probe_ = PackageFiles::VersionFile(PackageManager::settings().manifestPrefix, "DefaultPackage");
        nginx = std::make_unique<Nginx>(nginxBinary, dir / "www", dir / "nginx");
        // One untimed pass of each, so that both start from the same warm page cache.
        RunCurl(false);
        RunOurs(0);
    }

    ~World()
    {
        nginx.reset();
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
        // Sizes spread evenly on a log scale: many small bundles, a few large ones.
        std::uniform_real_distribution<double> logSize(std::log(static_cast<double>(SmallestFile)),
            std::log(static_cast<double>(LargestFile)));
        for (int i = 0; i < FileCount; ++i) {
            std::string bytes(static_cast<size_t>(std::exp(logSize(random))) & ~size_t{7}, '\0');
            for (size_t j = 0; j + 8 <= bytes.size(); j += 8) {
                uint64_t v = random();
                std::memcpy(&bytes[j], &v, 8);
            }
            std::ofstream(source / "Data" / fmt::format("f{:03}.bytes", i), std::ios::binary) << bytes;
        }
        PackageBuildOptions options;
        options.source = source;
        options.output = dir / "www";
        manifest = PackageBuilder::Build(options).value().manifest;
        for (const auto& b : manifest.bundles)
            totalBytes += b.size;
        fs::remove_all(source);
    }

    // The files the update fetches: the version, the manifest's hash and the manifest, then
    // every bundle.
    std::vector<std::string> Files() const
    {
        const auto& prefix = PackageManager::settings().manifestPrefix;
        std::vector<std::string> files = {PackageFiles::VersionFile(prefix, "DefaultPackage"),
            PackageFiles::HashFile(prefix, "DefaultPackage", manifest.packageVersion),
            PackageFiles::ManifestFile(prefix, "DefaultPackage", manifest.packageVersion)};
        for (const auto& b : manifest.bundles)
            files.push_back(b.fileName);
        return files;
    }

    void ClearDownloads()
    {
        fs::remove_all(dir / "persistent");
        fs::remove_all(dir / "curl");
    }

    // The content update as the start-up runs it, on an empty cache; framesPerSecond 0: frames
    // as fast as they go.
    Run RunOurs(int framesPerSecond)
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
        Engine::LogCapture quiet;   // the update's own lines are not the benchmark's output
        Zarn::CTaskMgr::Create();
        auto& mgr = Zarn::VersionCheckMgr::Create();
        PackageManager::Initialize();
        auto update = std::make_shared<VersionUpdateOperation>(std::string(Zarn::Settings::DefaultPackage),
            PackageManager::BuildPipelineName, nginx->url(), EPlayMode::HostPlayMode, mgr);
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(FrameSeconds));
        // The update is done in the frame that delivers its end; the wait for the next frame
        // does not count.
        Run run;
        auto start = Clock::now();
        auto next = start;
        PackageManager::StartOperation(update);
        while (!update->isDone()) {
            Engine::Runtime::I().Step();
            ++run.frames;
            if (update->isDone() || run.frames > 1000000)
                break;
            if (framesPerSecond > 0) {
                next += frame;
                std::this_thread::sleep_until(next);
            }
        }
        run.seconds = Seconds(Clock::now() - start);
        if (!update->Succeeded()) {
            for (const auto& e : quiet.Entries())
                std::fprintf(stderr, "%s\n", e.text.c_str());
            throw std::runtime_error("the content update did not finish");
        }
        return run;
    }

    // Into files as the package manager does, or into /dev/null to see what the server gives.
    double RunCurl(bool discard)
    {
        ClearDownloads();
        fs::create_directories(dir / "curl");
        auto config = dir / "curl.cfg";
        {
            std::ofstream cfg(config);
            // The same addresses as the update's, the double "/" included.
            for (const auto& f : Files())
                cfg << "url = \"" << nginx->url() << "/DefaultPackage/" << f << "\"\noutput = \""
                    << (discard ? std::string("/dev/null") : (dir / "curl" / f).string()) << "\"\n";
        }
        auto start = Clock::now();
        int rc = Wait(Spawn({"curl", "--no-progress-meter", "--fail", "--parallel", "--parallel-max",
            std::to_string(Parallel), "-K", config.string()}, false));
        double seconds = Seconds(Clock::now() - start);
        if (rc != 0)
            throw std::runtime_error("curl failed");
        return seconds;
    }
};

World* world = nullptr;

// One round: curl, the update at 60 frames a second and as fast as frames go, and the server
// alone, one after the other.
void BM_ContentUpdateRound(benchmark::State& state)
{
    for (auto _ : state) {
        double c = world->RunCurl(false);
        Run at60 = world->RunOurs(60);
        Run free = world->RunOurs(0);
        world->serverOnly.push_back(world->RunCurl(true));
        world->curl.push_back(c);
        world->ours60.push_back(at60.seconds);
        world->oursFree.push_back(free.seconds);
        world->ratio60.push_back(at60.seconds / c);
        world->ratioFree.push_back(free.seconds / c);
        world->frames60.push_back((at60.seconds - c) / FrameSeconds);
        state.SetIterationTime(c + at60.seconds + free.seconds);
        state.counters["frames_60fps"] = at60.frames;
        state.counters["frames_free"] = free.frames;
    }
}

BENCHMARK(BM_ContentUpdateRound)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string nginx = FindNginx();
    if (nginx.empty()) {
        std::printf("bench_download: skipped: nginx is not installed (scripts/setup installs nginx-light)\n");
        return 0;
    }
    World w(nginx);
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!w.curl.empty()) {
        std::printf("content update of %zu files (%.0f MB, %zu B to %zu KB), %d at once, from nginx, %zu rounds "
                    "(medians):\n",
            w.manifest.bundles.size() + 3, static_cast<double>(w.totalBytes) / (1 << 20), SmallestFile,
            LargestFile >> 10, Parallel, w.curl.size());
        std::printf("  curl --parallel into files  %.3f s\n", Median(w.curl));
        std::printf("  update at 60 fps            %.3f s  ratio %.2f, curl + %.1f frames (goal: curl + %.0f frames)\n",
            Median(w.ours60), Median(w.ratio60), Median(w.frames60), GoalFrames60);
        std::printf("  update, frames unthrottled  %.3f s  ratio %.2f (goal: %.2f)\n", Median(w.oursFree),
            Median(w.ratioFree), GoalRatioFree);
        std::printf("  nginx alone (curl into /dev/null): %.0f MB/s\n",
            static_cast<double>(w.totalBytes) / (1 << 20) / Median(w.serverOnly));
    }
    Engine::Net::HttpClient::ResetForTests();
    PackageManager::ResetForTests();
    world = nullptr;
    return 0;
}
