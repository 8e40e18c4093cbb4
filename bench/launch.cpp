// Launching the sample game: from the first scene to the game's "Start", against zarn-serve on
// the loopback, from an empty cache (the content is downloaded) and from a warm one (the cache
// of an earlier launch), with frames paced at 60 a second as on a phone and with frames as
// fast as they go. Every launch is a process of its own, as on a phone: this program starts
// itself again with --launch and reads the frames, the wall time and the process's peak
// resident memory it measured. Prints the figures and the goals (warm at 60 frames a second:
// at most 10 frames; as fast as frames go: at most 100 ms and 50 MB).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Device.h"
#include "Engine/Scene/Runtime.h"
#include "Player/FirstScene.h"
#include "Tools/zarn-serve/ContentServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int FrameLimit = 100000;

struct Launch {
    int frames = 0;
    double ms = 0;
    double peakMB = 0;
};

// --- the launched process ------------------------------------------------------------------

// Launches on the phone whose data folder is given, against the server, at the given frames a
// second (0: as fast as they go), and prints "frames ms peak-MB" once the game has started.
int LaunchChild(const std::string& data, const std::string& server, int framesPerSecond)
{
    auto profile = Engine::DeviceProfile::ForDataFolder(data);
    profile.resourcesFolder = ZARN_BINARY_DIR "/Resources";
    profile.streamingAssetsPath = data + "/streaming";
    Engine::Device::SetProfile(profile);
    Engine::LogCapture quiet;   // the launch's own lines are not the benchmark's output
    if (!Player::SelectServer(server))
        return 1;
    using Clock = std::chrono::steady_clock;
    const auto frame = framesPerSecond > 0
        ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))
        : Clock::duration::zero();
    auto start = Clock::now();
    auto next = start;
    auto entry = Player::LoadFirstScene().value();
    int frames = 0;
    // The game has started in the frame that runs its Start; the wait for the next frame does
    // not count.
    while (!entry->IsStarted() && frames < FrameLimit) {
        Engine::Runtime::I().Step();
        ++frames;
        if (entry->IsStarted() || frame == Clock::duration::zero())
            continue;
        next += frame;
        std::this_thread::sleep_until(next);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!entry->IsStarted()) {
        for (const auto& e : quiet.Entries())
            std::fprintf(stderr, "%s\n", e.text.c_str());
        return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %.3f %.3f\n", frames, ms, usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
    // The figures are out; the teardown is not part of the launch.
    std::_Exit(0);
}

// --- the benchmark -------------------------------------------------------------------------

struct World {
    fs::path dir;
    std::unique_ptr<Zarn::Tools::ContentServer> server;
    std::string url;
    std::string self;
    // By cache (empty, warm) and pace (60 frames a second, as fast as they go).
    std::vector<Launch> empty60, warm60, empty, warm;

    World()
    {
        dir = fs::temp_directory_path() / fmt::format("zarn-bench-launch-{}", ::getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Zarn::Tools::ContentServer::Options options;
        options.versionReplies = dir / "versions.json";
        std::ofstream(options.versionReplies) << "{}";
        server = std::make_unique<Zarn::Tools::ContentServer>(ZARN_SAMPLE_SERVER, options);
        server->Start();
        url = server->url() + "/";
        // The sample's replies, naming this server.
        std::ifstream in(ZARN_SOURCE_DIR "/Samples/Server/Versions.json");
        std::string replies((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at; (at = replies.find("{server}")) != std::string::npos;)
            replies.replace(at, 8, url);
        std::ofstream(options.versionReplies) << replies;
        self = fs::read_symlink("/proc/self/exe").string();
    }

    ~World()
    {
        server->Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Launch Run(const fs::path& data, int framesPerSecond) const
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {self, "--launch", data.string(), url, std::to_string(framesPerSecond)};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("the launch failed");
        Launch l;
        if (std::sscanf(text.c_str(), "%d %lf %lf", &l.frames, &l.ms, &l.peakMB) != 3)
            throw std::runtime_error("the launch printed no figures: " + text);
        return l;
    }
};

World* g_world = nullptr;
int g_runs = 0;

void Record(benchmark::State& state, std::vector<Launch>& into, const Launch& l)
{
    state.SetIterationTime(l.ms / 1000);
    into.push_back(l);
    state.counters["frames"] = l.frames;
    state.counters["peak_MB"] = l.peakMB;
}

void EmptyCache(benchmark::State& state, std::vector<Launch>* into, int framesPerSecond)
{
    for (auto _ : state) {
        auto data = g_world->dir / fmt::format("empty-{}", g_runs++);
        Record(state, *into, g_world->Run(data, framesPerSecond));
        fs::remove_all(data);
    }
}

void WarmCache(benchmark::State& state, std::vector<Launch>* into, int framesPerSecond)
{
    auto data = g_world->dir / "warm";
    g_world->Run(data, 0);   // fills the cache
    for (auto _ : state)
        Record(state, *into, g_world->Run(data, framesPerSecond));
}

Launch Median(std::vector<Launch> runs)
{
    auto at = [&](auto member) {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back(static_cast<double>(r.*member));
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return {static_cast<int>(at(&Launch::frames)), at(&Launch::ms), at(&Launch::peakMB)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--launch") == 0)
        return LaunchChild(argv[2], argv[3], std::atoi(argv[4]));
    World world;
    g_world = &world;
    auto add = [](const char* name, auto run, std::vector<Launch>* into, int fps, int iterations) {
        benchmark::RegisterBenchmark(name, run, into, fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_LaunchEmptyCache60fps", EmptyCache, &world.empty60, 60, 5);
    add("BM_LaunchWarmCache60fps", WarmCache, &world.warm60, 60, 7);
    add("BM_LaunchEmptyCache", EmptyCache, &world.empty, 0, 5);
    add("BM_LaunchWarmCache", WarmCache, &world.warm, 0, 10);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto row = [](const char* name, const std::vector<Launch>& runs, const char* goal) {
        if (runs.empty())
            return;
        auto m = Median(runs);
        std::printf("  %-34s %5d frames %8.1f ms %6.1f MB%s\n", name, m.frames, m.ms, m.peakMB, goal);
    };
    std::printf("launch to the game's Start (medians):\n");
    row("warm cache, 60 frames a second", world.warm60, "  (goal: at most 10 frames)");
    row("empty cache, 60 frames a second", world.empty60, "");
    row("warm cache, frames unthrottled", world.warm, "  (goal: at most 100 ms and 50 MB)");
    row("empty cache, frames unthrottled", world.empty, "");
    return 0;
}
