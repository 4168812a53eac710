#include "core/LRUCache.h"
#include "core/Localization.h"
#include "core/StringHelper.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The picture cache's shape: 80 entries of cost 0, text keys, byte buffers. Hits, inserts that
// evict, and the move to the most recent position stay constant time as the cache grows.
static void LRUCacheHitAndEvict(benchmark::State& state)
{
    platform::NotificationCenter center;
    const auto count = state.range(0);
    auto cache = LRUCache<std::string, std::vector<uint8_t>>::create(INT64_MAX, count, center);
    std::vector<std::string> keys;
    for (int64_t i = 0; i < count * 2; ++i)
        keys.push_back("https://pictures.example/" + std::to_string(i) + ".jpg");
    const std::vector<uint8_t> picture(1024, 7);
    size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ % keys.size()];
        if (!cache->value(key))
            cache->setValue(picture, key, 0);
    }
}
BENCHMARK(LRUCacheHitAndEvict)->Arg(80)->Arg(8000);

static void SplitTranslationsByCommas(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StringHelper::splitByCommas("Haus, Gebäude (altes, großes), Heim、Bau", {}));
}
BENCHMARK(SplitTranslationsByCommas);

// A lookup reads the interface-language setting and the (parsed once) table every time.
static void LocalizedLookup(benchmark::State& state)
{
    platform::PreferenceStore::setStandard(std::make_shared<platform::PreferenceStore>());
    for (auto _ : state)
        benchmark::DoNotOptimize(localized("common_cancel"));
}
BENCHMARK(LocalizedLookup);
