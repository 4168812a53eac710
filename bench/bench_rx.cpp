// Cost of the reactive-streams library: time per element through operator chains, and memory per
// subscription. Goals (Release): an operator hop under 100 ns, a subscription under 256 bytes.

#include "platform/rx/Rx.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// The replaced operator new below pairs with the replaced delete; GCC cannot see that once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counts the heap bytes taken (and given back) while `g_counting` is set: what a subscription keeps
// alive is the net amount, as malloc's block sizes.
std::atomic<bool> g_counting { false };
std::atomic<int64_t> g_bytes { 0 };
std::atomic<int64_t> g_allocations { 0 };

} // namespace

void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        g_bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void operator delete(void* p) noexcept
{
    if (p && g_counting.load(std::memory_order_relaxed)) {
        g_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
        g_allocations.fetch_sub(1, std::memory_order_relaxed);
    }
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

// Feeds `push(i)` once per iteration into a pipeline that ends in `stream`, and reports the items.
template <class Push>
void measurePerElement(benchmark::State& state, const rx::Observable<int>& stream, Push push)
{
    int64_t sum = 0;
    auto subscription = stream.subscribe([&](int v) { sum += v; });
    int i = 0;
    for (auto _ : state)
        push(i++);
    benchmark::DoNotOptimize(sum);
    subscription.dispose();
    state.SetItemsProcessed(state.iterations());
}

// Per element through subject -> map x depth -> subscribe. The per-hop cost is the slope over depth.
void BM_MapChain(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    rx::PublishSubject<int> subject;
    rx::Observable<int> chain = subject.asObservable();
    for (int i = 0; i < depth; ++i)
        chain = chain.map([](int v) { return v + 1; });
    measurePerElement(state, chain, [&](int i) { subject.onNext(i); });
}
BENCHMARK(BM_MapChain)->Arg(0)->Arg(1)->Arg(4)->Arg(8)->Arg(16);

// Per element through map / filter / distinctUntilChanged / map.
void BM_MapFilterPipeline(benchmark::State& state)
{
    rx::PublishSubject<int> subject;
    auto pipeline = subject.asObservable()
                        .map([](int v) { return v * 3; })
                        .filter([](int v) { return v % 2 == 0; })
                        .distinctUntilChanged()
                        .map([](int v) { return v / 2; });
    measurePerElement(state, pipeline, [&](int i) { subject.onNext(i); });
}
BENCHMARK(BM_MapFilterPipeline);

// Per element into one source of combineLatest(a, b, f) -> map -> filter.
void BM_CombineLatestPipeline(benchmark::State& state)
{
    rx::BehaviorSubject<int> a(0);
    rx::BehaviorSubject<int> b(1);
    auto pipeline = rx::combineLatest(a, b, [](int x, int y) { return x + y; })
                        .map([](int v) { return v * 2; })
                        .filter([](int v) { return v >= 0; });
    measurePerElement(state, pipeline, [&](int i) { a.onNext(i); });
}
BENCHMARK(BM_CombineLatestPipeline);

// Subscribing and disposing: time, and the heap bytes (and blocks) a live subscription holds.
template <class Subscribe>
void measureSubscription(benchmark::State& state, Subscribe subscribe)
{
    int64_t bytes = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        g_bytes = 0;
        g_allocations = 0;
        g_counting = true;
        rx::Disposable d = subscribe();
        g_counting = false;
        bytes = g_bytes.load();
        allocations = g_allocations.load();
        d.dispose();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["allocs"] = static_cast<double>(allocations);
}

void BM_SubscribeToSubject(benchmark::State& state)
{
    rx::PublishSubject<int> subject;
    measureSubscription(state, [&] { return subject.subscribe([](int) { }); });
}
BENCHMARK(BM_SubscribeToSubject);

void BM_SubscribeMapFilter(benchmark::State& state)
{
    rx::PublishSubject<int> subject;
    auto pipeline = subject.asObservable().map([](int v) { return v + 1; }).filter([](int v) { return v > 0; });
    measureSubscription(state, [&] { return pipeline.subscribe([](int) { }); });
}
BENCHMARK(BM_SubscribeMapFilter);

void BM_SubscribeSingleJust(benchmark::State& state)
{
    auto single = rx::Single<int>::just(1).map([](int v) { return v + 1; });
    measureSubscription(state, [&] { return single.subscribe([](int) { }); });
}
BENCHMARK(BM_SubscribeSingleJust);

void BM_SubscribeCombineLatest(benchmark::State& state)
{
    rx::BehaviorSubject<int> a(0);
    rx::BehaviorSubject<int> b(1);
    auto pipeline = rx::combineLatest(a, b, [](int x, int y) { return x + y; });
    measureSubscription(state, [&] { return pipeline.subscribe([](int) { }); });
}
BENCHMARK(BM_SubscribeCombineLatest);

} // namespace
