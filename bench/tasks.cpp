// The task runtime against two baselines measured in the same run: one create-await-finish
// of a child task whose finish comes from an outside event (the common shape of an async
// step), and the heap allocations each such await costs.
//
//   pooled     CTask<int> child of a CTask root, finished through a pooled resumer
//   coroutine  a plain lazy coroutine task, frames from the heap, finished the same way
//   callbacks  the same chain written as std::function continuations
//
// The pooled task must allocate nothing in steady state; its benchmark fails if it does. Its
// row shows its time as ratios against the baselines (vs_coroutine, vs_callbacks: below 1 is
// faster), measured in rounds that take turns between the three chains, best round of each,
// so that a change in the machine's load between rows does not move the ratios.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/CTask.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/AsyncRoutines/RoutineManager.h"
#include "Zarn_MainLibrary/Library/Manager/CTask/Internal/FramePool.h"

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

void ReportAllocations(benchmark::State& state, unsigned long long allocations)
{
    state.counters["allocs_per_await"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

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

// Each chain is a parent that awaits a new child forever; Resume finishes the waiting child
// and the parent makes and awaits the next one.
struct PooledChain {
    RoutineManager manager;
    IResumer<>& event = RoutineBase::GetResumer();
    long sum = 0;
    CTaskHandle root = manager.RunHandle(PooledParent(&event, &sum));

    ~PooledChain()
    {
        root.Stop();
        manager.Update();
        RoutineBase::ReleaseResumer(event);
    }
    void Resume() { event.Resume(); }
};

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

struct PlainChain {
    PlainEvent event;
    long sum = 0;
    Lazy<int> root = PlainParent(&event, &sum);

    PlainChain() { root.StartRoot(); }
    void Resume() { event.Resume(); }
};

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

struct CallbackChain {
    CallbackEvent event;
    long sum = 0;
    CallbackParent parent{&event, &sum};

    CallbackChain() { parent.Next(); }
    void Resume() { event.Resume(); }
};

// ---- Measuring ----------------------------------------------------------------------------

template <class Chain>
void WarmUpChain(Chain& chain)
{
    for (int i = 0; i < WarmUp; ++i)
        chain.Resume();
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

// The best nanoseconds per Resume of each chain over rounds that take turns between them, so
// that all three are measured under the same conditions of the machine.
struct Interleaved {
    double pooled = 0, coroutine = 0, callbacks = 0;
};

template <class Chain>
void TimeRound(Chain& chain, int iterations, double& best)
{
    const double start = CpuNs();
    for (int i = 0; i < iterations; ++i)
        chain.Resume();
    const double ns = (CpuNs() - start) / iterations;
    if (best == 0 || ns < best)
        best = ns;
}

Interleaved MeasureInterleaved(PooledChain& pooled)
{
    constexpr int Rounds = 30;
    constexpr int Iterations = 20000;
    PlainChain coroutine;
    CallbackChain callbacks;
    WarmUpChain(coroutine);
    WarmUpChain(callbacks);
    Interleaved best;
    for (int round = 0; round < Rounds; ++round) {
        TimeRound(pooled, Iterations, best.pooled);
        TimeRound(coroutine, Iterations, best.coroutine);
        TimeRound(callbacks, Iterations, best.callbacks);
    }
    benchmark::DoNotOptimize(coroutine.sum);
    benchmark::DoNotOptimize(callbacks.sum);
    return best;
}

// ---- The rows -----------------------------------------------------------------------------

void BM_PooledTask(benchmark::State& state)
{
    PooledChain chain;
    WarmUpChain(chain);

    const auto framesBefore = Internal::FramePool::HeapCount();
    const int routinesBefore = RoutineBase::RoutinePool().IdleCount() + RoutineBase::RoutinePool().LiveCount();
    const unsigned long long before = g_allocations;
    TimeLoop(state, chain);
    const unsigned long long allocations = g_allocations - before;
    const int routinesAfter = RoutineBase::RoutinePool().IdleCount() + RoutineBase::RoutinePool().LiveCount();

    benchmark::DoNotOptimize(chain.sum);
    ReportAllocations(state, allocations);
    if (allocations != 0 || Internal::FramePool::HeapCount() != framesBefore || routinesAfter != routinesBefore) {
        state.SkipWithError("the pooled task allocated on the heap in steady state");
        return;
    }
    const Interleaved best = MeasureInterleaved(chain);
    state.counters["vs_coroutine"] = best.pooled / best.coroutine;
    state.counters["vs_callbacks"] = best.pooled / best.callbacks;
}

void BM_PlainCoroutine(benchmark::State& state)
{
    PlainChain chain;
    WarmUpChain(chain);
    const unsigned long long before = g_allocations;
    TimeLoop(state, chain);
    benchmark::DoNotOptimize(chain.sum);
    ReportAllocations(state, g_allocations - before);
}

void BM_Callbacks(benchmark::State& state)
{
    CallbackChain chain;
    WarmUpChain(chain);
    const unsigned long long before = g_allocations;
    TimeLoop(state, chain);
    benchmark::DoNotOptimize(chain.sum);
    ReportAllocations(state, g_allocations - before);
}

} // namespace

BENCHMARK(BM_PlainCoroutine);
BENCHMARK(BM_Callbacks);
BENCHMARK(BM_PooledTask);

BENCHMARK_MAIN();
