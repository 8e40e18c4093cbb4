// The frame tick into the game's code against a direct call, in the same run:
//
//   direct  the sample game's "ZarnHot.Main.Update" called through a plain function pointer,
//           as any call into a loaded library is
//   host    ILRMgr.CallHotFixMainUpdate, which calls the frame method bound at load
//
// The sample game is packed with signed, encrypted images and loaded by the host as the player
// loads it. Each row shows ns_per_call; the rounds take turns between the two, best round of
// each, and the last line gives host/direct (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fmt/format.h>

#include "App/AOTGenericReferences.h"
#include "App/AppSetting.h"
#include "Engine/Core/Log.h"
#include "Engine/Device.h"
#include "Engine/Modules/ImageSignature.h"
#include "Engine/Modules/MetadataRuntime.h"
#include "Engine/Packages/PackageBuilder.h"
#include "Engine/Packages/PackageManager.h"
#include "Engine/Scene/Runtime.h"
#include "Zarn_MainLibrary/Library/Manager/AssetBundleMgr/AssetbundleMgr.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTaskExtension.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/CTaskMgr.h"
#include "Zarn_MainLibrary/Library/Manager/ILRMgr/ILRMgr.h"
#include "Zarn_MainLibrary/Library/Utils/CLog.h"
#include "Zarn_MainLibrary/Library/Utils/ContentKeys.h"
#include "Zarn_MainLibrary/Library/Utils/MD5Utils.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine::Packages;

constexpr int CallsPerRound = 1000000;

double CpuNs() { return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Signed(std::vector<uint8_t> bytes, const std::string& name, const Engine::Modules::SigningKey& key)
{
    bytes = *Zarn::MD5Utils::EncryptDES(std::optional(std::move(bytes)), Zarn::ContentKeys::HotFixSeed());
    auto image = Engine::Modules::ImageSignature::Sign(bytes, name, 1, key);
    return {image.begin(), image.end()};
}

// Packs the sample game into a built-in package and loads it through the host. False when
// the load did not finish.
bool LoadSampleGame(const fs::path& dir)
{
    auto keyText = ReadBytes(ZARN_DEV_SIGNING_KEY);
    auto key = Engine::Modules::ImageSignature::FromHex(std::string(keyText.begin(), keyText.end()));
    if (!key)
        return false;
    PackageBuildOptions o;
    o.source = dir / "src";
    o.output = dir / "server";
    o.streaming = dir / "streaming";
    fs::create_directories(o.source);
    std::ofstream(o.source / "package.json") << R"({"package": "DefaultPackage", "version": "1.0.0"})";
    for (const char* name : {"ZarnHot", "AppHot"})
        o.generated.push_back({fmt::format("Data/ILR/{}.bytes", name),
            Signed(ReadBytes(fs::path(ZARN_SAMPLE_IMAGES) / name), name, key.value())});
    for (std::string_view entry : ZarnApp::AOTGenericReferences::PatchedAOTAssemblyList) {
        std::string name = fs::path(entry).stem().string();
        o.generated.push_back({"Data/ILR/" + name + ".bytes", Signed(Engine::Modules::MetadataImage::Make(entry), name, key.value())});
    }
    PackageBuilder::Build(o).value();

    // The phone's folders in the benchmark's own folder: the host writes its debug switch to
    // the preferences, and the default folder is the working folder.
    Engine::Device::SetProfile(Engine::DeviceProfile::ForDataFolder((dir / "device").string()));
    PackageManager::Settings settings;
    settings.persistentRoot = dir / "persistent";
    settings.streamingRoot = dir / "streaming";
    PackageManager::Configure(settings);
    PackageManager::Initialize();
    auto package = PackageManager::CreatePackage("DefaultPackage");
    auto init = package->InitializeAsync(InitializeParameters::Offline(nullptr));
    ZarnApp::AppSetting::Initialize();
    Zarn::CTaskMgr::Create();
    Zarn::AssetbundleMgr::Create();
    auto& host = Zarn::ILRMgr::Create();
    for (int frame = 0; frame < 20000 && !init->isDone(); ++frame)
        Engine::Runtime::I().Step();
    Zarn::AssetbundleMgr::I->Initialize();
    Zarn::Tasks::CTaskExtension::Run(host.Initialize());
    for (int frame = 0; frame < 20000 && !host.IsLoaded(); ++frame) {
        Engine::Runtime::I().Step();
        usleep(100);
    }
    return host.IsLoaded();
}

struct Best {
    double direct = 0, host = 0;
};
Best g_best;
void (*g_update)(float) = nullptr;
Zarn::ILRMgr* g_host = nullptr;

template <class Call>
double TimeRound(Call&& call, double& best)
{
    const double start = CpuNs();
    for (int i = 0; i < CallsPerRound; ++i)
        call(1.0f / 60);
    const double ns = (CpuNs() - start) / CallsPerRound;
    if (best == 0 || ns < best)
        best = ns;
    return ns;
}

auto Direct = [](float dt) { g_update(dt); };
auto Host = [](float dt) { g_host->CallHotFixMainUpdate(dt); };

void DirectRow(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state)
        total += TimeRound(Direct, g_best.direct);
    state.counters["ns_per_call"] = total / static_cast<double>(state.iterations());
}

void HostRow(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state)
        total += TimeRound(Host, g_best.host);
    state.counters["ns_per_call"] = total / static_cast<double>(state.iterations());
    for (int round = 0; round < 20; ++round) {
        TimeRound(Direct, g_best.direct);
        TimeRound(Host, g_best.host);
    }
    state.counters["vs_direct"] = g_best.host / g_best.direct;
}

} // namespace

int main(int argc, char** argv)
{
    auto dir = fs::temp_directory_path() / fmt::format("zarn-bench-hotfix-{}", ::getpid());
    fs::remove_all(dir);
    bool loaded = false;
    {
        Engine::LogCapture quiet;   // the load's own lines are not the benchmark's output
        loaded = LoadSampleGame(dir);
    }
    if (!loaded) {
        std::printf("hotfix: the sample game did not load\n");
        return 1;
    }
    g_host = &*Zarn::ILRMgr::I;
    g_update = g_host->GetAssemblyType("ZarnHot.Main")->FindMethod("Update")->Bind<void, float>();
    benchmark::RegisterBenchmark("BM_DirectCall", DirectRow)->Iterations(5);
    benchmark::RegisterBenchmark("BM_CallHotFixMainUpdate", HostRow)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(dir);
    std::printf("hotfix: one CallHotFixMainUpdate %.2f ns, a direct call %.2f ns: %.2fx (goal <= 1.5)\n", g_best.host,
        g_best.direct, g_best.host / g_best.direct);
    return 0;
}
