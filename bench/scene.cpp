// Scene teardown against its own size: making and destroying N scene objects for N = 2,000,
// 8,000 and 32,000, in three shapes:
//
//   unload    N root objects with a component each, unloaded by a scene load between frames
//   frame     N root objects with a component each, each destroyed (deferred) during a frame
//             and freed at its end
//   children  N children of one object, each destroyed at once in the order they were made,
//             then their parent
//
// Every row shows ns_per_object: the best round of making and destroying its N objects,
// divided by N. The cost of an object must not grow with the scene: the 32,000 row of each
// shape also shows vs_2000, the cost per object at 32,000 against 2,000, measured in rounds
// that take turns between the two sizes (the goal is at most 1.5). The last line sums them up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "Engine/Scene/Runtime.h"
#include "Engine/Scene/SceneObject.h"

namespace {

using Engine::Ref;
using Engine::Runtime;
using Engine::SceneObject;

const int Sizes[] = {2000, 8000, 32000};

// Nanoseconds of the process's CPU time (one thread runs here), so that other work on the
// machine counts less.
double CpuNs() { return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

struct Tick : Engine::Component {
    int updates = 0;
    void Update() override { ++updates; }
};

void Unload(int n)
{
    for (int i = 0; i < n; ++i)
        SceneObject::Create("root").AddComponent<Tick>();
    Runtime::I().LoadScene("Next");
}

void Frame(int n)
{
    std::vector<Ref<SceneObject>> roots;
    roots.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("root");
        o.AddComponent<Tick>();
        roots.emplace_back(o);
    }
    for (const auto& root : roots)
        SceneObject::Destroy(root.get());
    Runtime::I().Step();
}

void Children(int n)
{
    auto& parent = SceneObject::Create("parent");
    std::vector<Ref<SceneObject>> children;
    children.reserve(n);
    for (int i = 0; i < n; ++i)
        children.emplace_back(SceneObject::Create("child", &parent));
    for (const auto& child : children)
        SceneObject::DestroyImmediate(child.get());
    SceneObject::DestroyImmediate(&parent);
}

// Nanoseconds per object of making and destroying `total` objects in rounds of n.
double TimeRounds(void (*round)(int), int n, int total)
{
    const double start = CpuNs();
    for (int made = 0; made < total; made += n)
        round(n);
    return (CpuNs() - start) / total;
}

// The largest size against the smallest, in rounds that take turns between them and make as
// many objects each, best round of each, so that a change in the machine's load between rows
// does not move the ratio.
double LargeAgainstSmall(void (*round)(int))
{
    constexpr int Rounds = 20;
    const int small = Sizes[0], large = Sizes[std::size(Sizes) - 1];
    double bestSmall = 0, bestLarge = 0;
    for (int i = 0; i < Rounds; ++i) {
        const double s = TimeRounds(round, small, large), l = TimeRounds(round, large, large);
        bestSmall = bestSmall == 0 || s < bestSmall ? s : bestSmall;
        bestLarge = bestLarge == 0 || l < bestLarge ? l : bestLarge;
    }
    return bestLarge / bestSmall;
}

struct Summary {
    std::map<int, double> perObject; // best round of each row
    double ratio = 0;                // interleaved, from the largest row
};
std::map<std::string, Summary> g_summary;

void Row(benchmark::State& state, const char* shape, void (*round)(int))
{
    const int n = static_cast<int>(state.range(0));
    round(n); // warm the allocator and the lists
    double best = 0;
    for (auto _ : state) {
        const double ns = TimeRounds(round, n, n);
        best = best == 0 || ns < best ? ns : best;
    }
    if (!Runtime::I().Objects().empty()) {
        state.SkipWithError("objects were left behind");
        return;
    }
    state.counters["ns_per_object"] = best;
    Summary& summary = g_summary[shape];
    summary.perObject[n] = best;
    if (n == Sizes[std::size(Sizes) - 1]) {
        summary.ratio = LargeAgainstSmall(round);
        state.counters["vs_2000"] = summary.ratio;
    }
}

void Register(const char* name, const char* shape, void (*round)(int))
{
    auto* b = benchmark::RegisterBenchmark(name, Row, shape, round);
    for (int n : Sizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    Register("BM_SceneUnload", "unload", Unload);
    Register("BM_DestroyInFrame", "frame", Frame);
    Register("BM_DestroyChildren", "children", Children);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("scene teardown, ns per object at");
    for (int n : Sizes)
        std::printf(" %d", n);
    std::printf(", and 32000 against 2000:");
    const char* separator = "";
    for (const auto& [shape, summary] : g_summary) {
        std::printf("%s %s", separator, shape.c_str());
        for (int n : Sizes) {
            auto it = summary.perObject.find(n);
            it == summary.perObject.end() ? std::printf(" -") : std::printf(" %.0f", it->second);
        }
        summary.ratio == 0 ? std::printf(", not measured") : std::printf(", %.2fx", summary.ratio);
        separator = ";";
    }
    std::printf("\n");
    return 0;
}
