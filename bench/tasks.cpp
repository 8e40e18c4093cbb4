// The task runtime against two baselines measured in the same run: the time of one
// create-await-finish of a child task, and the heap allocations each such await costs, in
// two shapes of an async step:
//
//   event  the child's finish comes from an outside event (the child awaits a resumer that
//          the event resumes; the parent then makes and awaits the next child)
//   sync   the child finishes in its first step: it computes and returns a value, and the
//          parent, woken once by the event, makes and awaits SyncAwaits of them in a row
//
// Three chains of each:
//
//   pooled     CTask<int> children of a CTask root, woken through a pooled resumer
//   coroutine  a plain lazy coroutine task, frames from the heap, woken the same way
//   callbacks  the same chain written as std::function continuations
//
// The pooled task must allocate nothing in steady state; its rows fail if it does. Every row
// shows ns_per_await (one child create-await-finish; in the sync rows the one event wake is
// shared by SyncAwaits children); the pooled rows show their time as ratios against the
// baselines of the same scenario (vs_coroutine, vs_callbacks: below 1 is faster), measured in
// rounds that take turns between the three chains, best round of each, so that a change in
// the machine's load between rows does not move the ratios. The last line sums them up.
//
// `bench_tasks --instructions` prints instead a table of instructions per await of the three
// chains in both shapes, beside the goals of the pooled task and a model of its protocol
// (TaskModel.h: the same steps, pools and ids with nothing else), and its heap allocations
// per steady-state await (see "Instructions per await" below).
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"
#include "TaskModel.h"

// ---- Global allocation hook -------------------------------------------------------------
// Every replaceable form goes through malloc/free, so the pairs match whatever the compiler
// inlines into the callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
unsigned long long g_allocations = 0;
}

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align)
{
    ++g_allocations;
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int WarmUp = 64;
// Child awaits of the sync scenario per event wake: enough that the wake is a small share of
// each await, few enough that the dead children a step keeps until its end stay in cache.
constexpr int SyncAwaits = 64;

// Nanoseconds of the process's CPU time (one thread runs here), so that other work on the
// machine counts less.
double CpuNs() { return static_cast<double>(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

// ---- The pooled task ---------------------------------------------------------------------

using namespace Zarn::Tasks;

CTask<int> PooledChild(IResumer<>* event)
{
    co_await *event;
    co_return 1;
}

CTask<> PooledParent(IResumer<>* event, long* sum)
{
    for (;;)
        *sum += co_await PooledChild(event);
}

CTask<int> PooledSyncChild(int value) { co_return value + 1; }

CTask<> PooledSyncParent(IResumer<>* event, long* sum)
{
    for (;;) {
        co_await *event;
        for (int i = 0; i < SyncAwaits; ++i)
            *sum += co_await PooledSyncChild(i);
    }
}

// Each chain is a parent that awaits new children forever; Resume wakes it through the
// event, and it goes on until it waits for the event again.
template <CTask<> (*Parent)(IResumer<>*, long*), int Awaits>
struct PooledChain {
    static constexpr int AwaitsPerResume = Awaits;
    RoutineManager manager;
    IResumer<>& event = RoutineBase::GetResumer();
    long sum = 0;
    CTaskHandle root = manager.RunHandle(Parent(&event, &sum));

    ~PooledChain()
    {
        root.Stop();
        manager.Update();
        RoutineBase::ReleaseResumer(event);
    }
    void Resume() { event.Resume(); }
};

using PooledEventChain = PooledChain<PooledParent, 1>;
using PooledSyncChain = PooledChain<PooledSyncParent, SyncAwaits>;

// ---- The model: the same protocol with nothing else (TaskModel.h) ---------------------------

TaskModel::Task<int> ModelChild(TaskModel::Resumer* event)
{
    co_await *event;
    co_return 1;
}

TaskModel::Task<void> ModelParent(TaskModel::Resumer* event, long* sum)
{
    for (;;)
        *sum += co_await ModelChild(event);
}

TaskModel::Task<int> ModelSyncChild(int value) { co_return value + 1; }

TaskModel::Task<void> ModelSyncParent(TaskModel::Resumer* event, long* sum)
{
    for (;;) {
        co_await *event;
        for (int i = 0; i < SyncAwaits; ++i)
            *sum += co_await ModelSyncChild(i);
    }
}

void ModelOnStop(std::exception_ptr) {}

template <TaskModel::Task<void> (*Parent)(TaskModel::Resumer*, long*), int Awaits>
struct ModelChain {
    static constexpr int AwaitsPerResume = Awaits;
    TaskModel::Manager manager;
    TaskModel::Resumer event;
    long sum = 0;
    TaskModel::Node* root;

    ModelChain()
    {
        ++TaskModel::shared.resumersLive;
        TaskModel::Task<void> task = Parent(&event, &sum);
        root = task.node;
        TaskModel::Run(manager, task, &ModelOnStop);
    }
    ~ModelChain()
    {
        TaskModel::Release(root);
        --TaskModel::shared.resumersLive;
    }
    void Resume() { event.Resume(); }
};

using ModelEventChain = ModelChain<ModelParent, 1>;
using ModelSyncChain = ModelChain<ModelSyncParent, SyncAwaits>;

// ---- Baseline: a plain heap-allocated lazy coroutine task ---------------------------------

template <class T>
class Lazy {
public:
    struct promise_type {
        T value{};
        std::coroutine_handle<> continuation;

        Lazy get_return_object() { return Lazy(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };

    explicit Lazy(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Lazy(Lazy&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Lazy& operator=(Lazy&&) = delete;
    ~Lazy()
    {
        if (handle_)
            handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() { return std::move(handle_.promise().value); }
    void StartRoot() { handle_.resume(); }

private:
    std::coroutine_handle<promise_type> handle_;
};

struct PlainEvent {
    std::coroutine_handle<> waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiting = h; }
    void await_resume() const noexcept {}
    void Resume() { std::exchange(waiting, {}).resume(); }
};

Lazy<int> PlainChild(PlainEvent* event)
{
    co_await *event;
    co_return 1;
}

Lazy<int> PlainParent(PlainEvent* event, long* sum)
{
    for (;;)
        *sum += co_await PlainChild(event);
}

Lazy<int> PlainSyncChild(int value) { co_return value + 1; }

Lazy<int> PlainSyncParent(PlainEvent* event, long* sum)
{
    for (;;) {
        co_await *event;
        for (int i = 0; i < SyncAwaits; ++i)
            *sum += co_await PlainSyncChild(i);
    }
}

template <Lazy<int> (*Parent)(PlainEvent*, long*), int Awaits>
struct PlainChain {
    static constexpr int AwaitsPerResume = Awaits;
    PlainEvent event;
    long sum = 0;
    Lazy<int> root = Parent(&event, &sum);

    PlainChain() { root.StartRoot(); }
    void Resume() { event.Resume(); }
};

using PlainEventChain = PlainChain<PlainParent, 1>;
using PlainSyncChain = PlainChain<PlainSyncParent, SyncAwaits>;

// ---- Baseline: a chain of std::function callbacks -----------------------------------------

struct CallbackEvent {
    std::function<void()> waiting;
    void Resume()
    {
        std::function<void()> next = std::move(waiting);
        waiting = nullptr;
        next();
    }
};

void CallbackChild(CallbackEvent* event, std::function<void(int)> done)
{
    event->waiting = [done = std::move(done)] { done(1); };
}

struct CallbackParent {
    CallbackEvent* event;
    long* sum;
    void Next()
    {
        CallbackChild(event, [this](int value) {
            *sum += value;
            Next();
        });
    }
};

// Kept a call of its own, as the coroutine children are: inlined, the compiler would see
// through the callback and fold the whole chain into an addition.
[[gnu::noinline]] void CallbackSyncChild(int value, std::function<void(int)> done) { done(value + 1); }

struct CallbackSyncParent {
    CallbackEvent* event;
    long* sum;
    void Next()
    {
        for (int i = 0; i < SyncAwaits; ++i)
            CallbackSyncChild(i, [sum = sum](int value) { *sum += value; });
        event->waiting = [this] { Next(); };
    }
};

template <class Parent, int Awaits>
struct CallbackChain {
    static constexpr int AwaitsPerResume = Awaits;
    CallbackEvent event;
    long sum = 0;
    Parent parent{&event, &sum};

    CallbackChain() { parent.Next(); }
    void Resume() { event.Resume(); }
};

using CallbackEventChain = CallbackChain<CallbackParent, 1>;
using CallbackSyncChain = CallbackChain<CallbackSyncParent, SyncAwaits>;

// ---- Measuring ----------------------------------------------------------------------------

template <class Chain>
void WarmUpChain(Chain& chain)
{
    for (int i = 0; i < WarmUp; ++i)
        chain.Resume();
}

template <class Chain>
void ReportPerAwait(benchmark::State& state, double nsPerResume, unsigned long long allocations)
{
    const double awaits = static_cast<double>(state.iterations()) * Chain::AwaitsPerResume;
    state.counters["ns_per_await"] = benchmark::Counter(nsPerResume / Chain::AwaitsPerResume);
    state.counters["allocs_per_await"] = benchmark::Counter(static_cast<double>(allocations) / awaits);
}

// Nanoseconds per Resume over the benchmark loop.
template <class Chain>
double TimeLoop(benchmark::State& state, Chain& chain)
{
    const double start = CpuNs();
    for (auto _ : state)
        chain.Resume();
    return (CpuNs() - start) / static_cast<double>(state.iterations());
}

// The best nanoseconds per child await of each chain over rounds that take turns between
// them, so that all three are measured under the same conditions of the machine.
struct Interleaved {
    double pooled = 0, coroutine = 0, callbacks = 0;
};

template <class Chain>
void TimeRound(Chain& chain, double& best)
{
    constexpr int AwaitsPerRound = 20000;
    constexpr int Resumes = AwaitsPerRound / Chain::AwaitsPerResume;
    const double start = CpuNs();
    for (int i = 0; i < Resumes; ++i)
        chain.Resume();
    const double ns = (CpuNs() - start) / (Resumes * Chain::AwaitsPerResume);
    if (best == 0 || ns < best)
        best = ns;
}

template <class Pooled, class Plain, class Callbacks>
Interleaved MeasureInterleaved(Pooled& pooled)
{
    constexpr int Rounds = 30;
    Plain coroutine;
    Callbacks callbacks;
    WarmUpChain(coroutine);
    WarmUpChain(callbacks);
    Interleaved best;
    for (int round = 0; round < Rounds; ++round) {
        TimeRound(pooled, best.pooled);
        TimeRound(coroutine, best.coroutine);
        TimeRound(callbacks, best.callbacks);
    }
    benchmark::DoNotOptimize(coroutine.sum);
    benchmark::DoNotOptimize(callbacks.sum);
    return best;
}

// ---- The rows -----------------------------------------------------------------------------

// The ratios of the last run of each pooled row, for the summary line.
struct Ratios {
    double vsCoroutine = 0, vsCallbacks = 0;
    bool allocated = false;
};
Ratios g_eventRatios, g_syncRatios;

template <class Pooled, class Plain, class Callbacks>
void PooledRow(benchmark::State& state, Ratios* ratios)
{
    *ratios = {};
    Pooled chain;
    WarmUpChain(chain);

    const auto framesBefore = Internal::FramePool::HeapCount();
    const int routinesBefore = RoutineBase::RoutinePool().IdleCount() + RoutineBase::RoutinePool().LiveCount();
    const unsigned long long before = g_allocations;
    const double ns = TimeLoop(state, chain);
    const unsigned long long allocations = g_allocations - before;
    const int routinesAfter = RoutineBase::RoutinePool().IdleCount() + RoutineBase::RoutinePool().LiveCount();

    benchmark::DoNotOptimize(chain.sum);
    ReportPerAwait<Pooled>(state, ns, allocations);
    if (allocations != 0 || Internal::FramePool::HeapCount() != framesBefore || routinesAfter != routinesBefore) {
        ratios->allocated = true;
        state.SkipWithError("the pooled task allocated on the heap in steady state");
        return;
    }
    const Interleaved best = MeasureInterleaved<Pooled, Plain, Callbacks>(chain);
    ratios->vsCoroutine = best.pooled / best.coroutine;
    ratios->vsCallbacks = best.pooled / best.callbacks;
    state.counters["vs_coroutine"] = ratios->vsCoroutine;
    state.counters["vs_callbacks"] = ratios->vsCallbacks;
}

template <class Chain>
void BaselineRow(benchmark::State& state)
{
    Chain chain;
    WarmUpChain(chain);
    const unsigned long long before = g_allocations;
    const double ns = TimeLoop(state, chain);
    const unsigned long long allocations = g_allocations - before;
    benchmark::DoNotOptimize(chain.sum);
    ReportPerAwait<Chain>(state, ns, allocations);
}

void PrintRatio(const char* scenario, const Ratios& ratios)
{
    if (ratios.allocated)
        std::printf(" %s FAILED: allocated on the heap", scenario);
    else if (ratios.vsCoroutine == 0)
        std::printf(" %s not measured", scenario);
    else
        std::printf(" %s %.2fx coroutine, %.2fx callbacks", scenario, ratios.vsCoroutine, ratios.vsCallbacks);
}

// ---- Instructions per await ---------------------------------------------------------------
//
// `bench_tasks --instructions` runs each chain in a child process under callgrind, which counts
// only what runs inside MeasuredResumes, once with Resumes and once with twice as many; the
// difference, divided by the awaits the extra resumes made, is the cost of one await with every
// fixed cost (start-up, warm-up, the call into the loop) taken out. Instruction counts do not
// depend on the load of the machine. Allocations are counted in this process, over the same
// steady-state awaits.

struct ChainKind {
    const char* name;
    int awaitsPerResume;
    long resumes;  // the smaller of the two measured runs
    void (*run)(long warmUp, long resumes);
    unsigned long long (*allocations)(long resumes);
};

// Kept out of line and under one plain name: callgrind counts from its entry to its return.
extern "C" [[gnu::noinline]] void ZarnBenchMeasuredResumes(void (*resume)(void*), void* chain, long resumes)
{
    for (long i = 0; i < resumes; ++i)
        resume(chain);
}

template <class Chain>
void ResumeOnce(void* chain)
{
    static_cast<Chain*>(chain)->Resume();
}

template <class Chain>
void RunChain(long warmUp, long resumes)
{
    Chain chain;
    for (long i = 0; i < warmUp; ++i)
        chain.Resume();
    ZarnBenchMeasuredResumes(&ResumeOnce<Chain>, &chain, resumes);
    benchmark::DoNotOptimize(chain.sum);
}

template <class Chain>
unsigned long long CountAllocations(long resumes)
{
    Chain chain;
    WarmUpChain(chain);
    const unsigned long long before = g_allocations;
    ZarnBenchMeasuredResumes(&ResumeOnce<Chain>, &chain, resumes);
    benchmark::DoNotOptimize(chain.sum);
    return g_allocations - before;
}

template <class Chain>
constexpr ChainKind Kind(const char* name, long resumes)
{
    return {name, Chain::AwaitsPerResume, resumes, &RunChain<Chain>, &CountAllocations<Chain>};
}

constexpr long EventResumes = 2000;
constexpr long SyncResumes = 2000 / SyncAwaits;
const ChainKind g_kinds[] = {
    Kind<PooledEventChain>("pooled-event", EventResumes),
    Kind<PlainEventChain>("coroutine-event", EventResumes),
    Kind<CallbackEventChain>("callbacks-event", EventResumes),
    Kind<ModelEventChain>("model-event", EventResumes),
    Kind<PooledSyncChain>("pooled-sync", SyncResumes),
    Kind<PlainSyncChain>("coroutine-sync", SyncResumes),
    Kind<CallbackSyncChain>("callbacks-sync", SyncResumes),
    Kind<ModelSyncChain>("model-sync", SyncResumes),
};

const ChainKind* FindKind(const std::string& name)
{
    for (const ChainKind& kind : g_kinds)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

// This program's own file, for the child runs.
std::string SelfPath(const char* argv0)
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(argv0);
}

bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

// Instructions callgrind counted in one child run, or -1 when the run failed.
double CountedInstructions(const std::string& self, const ChainKind& kind, long resumes)
{
    char outFile[] = "/tmp/zarn-bench-callgrind-XXXXXX";
    int fd = mkstemp(outFile);
    if (fd < 0)
        return -1;
    close(fd);
    const std::string command = "valgrind --tool=callgrind --collect-atstart=no --toggle-collect=ZarnBenchMeasuredResumes"
                                " --callgrind-out-file=" + std::string(outFile) + " '" + self + "' --instructions-run " +
                                kind.name + " " + std::to_string(resumes) + " >/dev/null 2>&1";
    double total = -1;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(outFile);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
                total = std::strtod(line.c_str() + line.find(':') + 1, nullptr);
    }
    std::remove(outFile);
    return total;
}

double InstructionsPerAwait(const std::string& self, const ChainKind& kind)
{
    const double once = CountedInstructions(self, kind, kind.resumes);
    const double twice = CountedInstructions(self, kind, 2 * kind.resumes);
    if (once < 0 || twice < 0)
        return -1;
    return (twice - once) / static_cast<double>(kind.resumes * kind.awaitsPerResume);
}

double AllocationsPerAwait(const ChainKind& kind)
{
    return static_cast<double>(kind.allocations(kind.resumes)) /
           static_cast<double>(kind.resumes * kind.awaitsPerResume);
}

int PrintInstructionTable(const std::string& self)
{
    struct Row {
        const char* label;
        const char* pooled;
        const char* model;
        const char* coroutine;
        const char* callbacks;
        double goal;
    };
    const Row rows[] = {
        {"event-driven await", "pooled-event", "model-event", "coroutine-event", "callbacks-event", 600},
        {"await done in its first step", "pooled-sync", "model-sync", "coroutine-sync", "callbacks-sync", 250},
    };
    const bool valgrind = HaveValgrind();
    if (valgrind)
        std::printf("instructions per await: callgrind, (count at 2N - count at N) / N awaits\n");
    else
        std::printf("instructions per await: skipped, valgrind is not installed\n");
    std::printf("%-30s %12s %6s %6s %16s %10s %14s\n", "", "pooled task", "goal", "model", "plain coroutine",
                "callbacks", "allocs/await");
    bool allocated = false;
    bool failed = false;
    for (const Row& row : rows) {
        const ChainKind& pooled = *FindKind(row.pooled);
        const double allocations = AllocationsPerAwait(pooled);
        allocated = allocated || allocations != 0;
        if (!valgrind) {
            std::printf("%-30s %12s %6.0f %6s %16s %10s %14.2f\n", row.label, "-", row.goal, "-", "-", "-",
                        allocations);
            continue;
        }
        const double mine = InstructionsPerAwait(self, pooled);
        const double model = InstructionsPerAwait(self, *FindKind(row.model));
        const double coroutine = InstructionsPerAwait(self, *FindKind(row.coroutine));
        const double callbacks = InstructionsPerAwait(self, *FindKind(row.callbacks));
        std::printf("%-30s %12.0f %6.0f %6.0f %16.0f %10.0f %14.2f  %s\n", row.label, mine, row.goal, model, coroutine,
                    callbacks, allocations,
                    mine < 0 ? "not measured" : mine <= row.goal ? "goal met" : "over the goal");
        failed = failed || mine < 0 || model < 0 || coroutine < 0 || callbacks < 0;
    }
    if (failed)
        std::printf("some runs under valgrind failed (-1): a tree with debug information valgrind cannot read? "
                    "measure a Release tree\n");
    std::printf("baseline allocations per await: plain coroutine %.2f, callbacks %.2f (event-driven)\n",
                AllocationsPerAwait(*FindKind("coroutine-event")), AllocationsPerAwait(*FindKind("callbacks-event")));
    return allocated ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--instructions")
        return PrintInstructionTable(SelfPath(argv[0]));
    if (argc == 4 && std::string(argv[1]) == "--instructions-run") {
        const ChainKind* kind = FindKind(argv[2]);
        if (!kind)
            return 2;
        kind->run(WarmUp, std::strtol(argv[3], nullptr, 10));
        return 0;
    }

    benchmark::RegisterBenchmark("BM_PlainCoroutine", BaselineRow<PlainEventChain>);
    benchmark::RegisterBenchmark("BM_Callbacks", BaselineRow<CallbackEventChain>);
    benchmark::RegisterBenchmark("BM_PooledTask", PooledRow<PooledEventChain, PlainEventChain, CallbackEventChain>,
                                 &g_eventRatios);
    benchmark::RegisterBenchmark("BM_PlainCoroutine_Sync", BaselineRow<PlainSyncChain>);
    benchmark::RegisterBenchmark("BM_Callbacks_Sync", BaselineRow<CallbackSyncChain>);
    benchmark::RegisterBenchmark("BM_PooledTask_Sync", PooledRow<PooledSyncChain, PlainSyncChain, CallbackSyncChain>,
                                 &g_syncRatios);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("pooled task per child await:");
    PrintRatio("event", g_eventRatios);
    std::printf(";");
    PrintRatio("sync", g_syncRatios);
    std::printf("\n");
    return 0;
}
