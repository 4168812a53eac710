/*
 * Tests LRUCache, which evicts the least recently used entries to stay within a count limit and a
 * total-cost limit. It empties itself on a memory warning posted to its notification center and
 * stops observing when destroyed. setValue takes value, key and an optional cost; reads refresh
 * recency, and a last test checks the limits under four threads.
 */
#include "core/LRUCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using Cache = LRUCache<std::string, int>;

std::shared_ptr<Cache> makeCache(int64_t costLimit, int64_t countLimit, platform::NotificationCenter& center)
{
    return Cache::create(costLimit, countLimit, center);
}

std::vector<std::string> keysPresent(Cache& cache, std::initializer_list<const char*> keys)
{
    // Reading changes the order, so only the test's final look uses it.
    std::vector<std::string> present;
    for (const char* key : keys) {
        if (cache.value(key))
            present.push_back(key);
    }
    return present;
}

// Used as the cost limit so that only the count limit evicts.
constexpr int64_t kNoCostLimit = INT64_MAX;

} // namespace

TEST(LRUCache, CountLimitDropsTheLeastRecentlyUsed)
{
    platform::NotificationCenter center;
    auto cache = makeCache(kNoCostLimit, 2, center);
    // With room for two, adding c evicts a, the oldest.
    cache->setValue(1, "a");
    cache->setValue(2, "b");
    cache->setValue(3, "c");
    EXPECT_EQ(cache->count(), 2);
    EXPECT_EQ(keysPresent(*cache, { "a", "b", "c" }), (std::vector<std::string> { "b", "c" }));

    auto recent = makeCache(kNoCostLimit, 2, center);
    recent->setValue(1, "a");
    recent->setValue(2, "b");
    // Reading a moves it ahead of b, so c evicts b instead.
    EXPECT_EQ(recent->value("a"), 1);
    recent->setValue(3, "c");
    EXPECT_EQ(keysPresent(*recent, { "a", "b", "c" }), (std::vector<std::string> { "a", "c" })) << "reading made a the most recent";
}

TEST(LRUCache, ReplacingKeepsTheCountAndRefreshesTheEntry)
{
    platform::NotificationCenter center;
    auto cache = makeCache(10, 2, center);
    cache->setValue(1, "a", 4);
    cache->setValue(2, "b", 1);
    // Replacing a swaps its cost 4 for 2, giving 2+1=3 at count 2; the replacement is now most
    // recent, so adding c evicts b.
    cache->setValue(5, "a", 2);
    EXPECT_EQ(cache->count(), 2);
    EXPECT_EQ(cache->totalCost(), 3);
    cache->setValue(3, "c");
    EXPECT_EQ(cache->value("a"), 5) << "the replaced entry became the most recent";
    EXPECT_EQ(cache->value("b"), std::nullopt);
}

TEST(LRUCache, NoValueRemoves)
{
    platform::NotificationCenter center;
    auto cache = makeCache(kNoCostLimit, 5, center);
    cache->setValue(1, "a", 3);
    cache->setValue(std::nullopt, "a");
    EXPECT_TRUE(cache->isEmpty());
    EXPECT_EQ(cache->totalCost(), 0);
    cache->setValue(std::nullopt, "absent");
    EXPECT_TRUE(cache->isEmpty());
    cache->setValue(2, "b");
    EXPECT_EQ(cache->removeValue("b"), 2);
    EXPECT_EQ(cache->removeValue("b"), std::nullopt);
}

TEST(LRUCache, CostLimitDropsOldEntriesAndAnEntryTooCostlyOnItsOwn)
{
    platform::NotificationCenter center;
    auto cache = makeCache(10, 80, center);
    // 6+6 exceeds the limit of 10, so the older a goes, leaving cost 6.
    cache->setValue(1, "a", 6);
    cache->setValue(2, "b", 6);
    EXPECT_EQ(cache->value("a"), std::nullopt);
    EXPECT_EQ(cache->totalCost(), 6);

    auto small = makeCache(10, 80, center);
    small->setValue(1, "a", 2);
    small->setValue(2, "b", 2);
    // x costs 20, more than the whole limit: a and b are evicted and x is not kept, leaving the
    // cache empty at cost 0.
    small->setValue(3, "x", 20);
    EXPECT_TRUE(small->isEmpty());
    EXPECT_EQ(small->totalCost(), 0);
}

TEST(LRUCache, LoweringALimitTrimsAtOnce)
{
    platform::NotificationCenter center;
    auto cache = makeCache(kNoCostLimit, 80, center);
    for (int i = 0; i < 80; ++i)
        cache->setValue(i, std::to_string(i), 1);
    // Cutting the limit from 80 to 10 evicts at once and keeps the ten newest, 70 to 79.
    cache->setCountLimit(10);
    EXPECT_EQ(cache->count(), 10);
    for (int i = 70; i < 80; ++i)
        EXPECT_EQ(cache->value(std::to_string(i)), i);
    // A cost limit of 4 with entries costing 1 each leaves four.
    cache->setTotalCostLimit(4);
    EXPECT_EQ(cache->count(), 4);
    EXPECT_EQ(cache->totalCost(), 4);
}

TEST(LRUCache, PictureCacheSettingsKeepTheEightyMostRecent)
{
    platform::NotificationCenter center;
    auto cache = makeCache(kNoCostLimit, 80, center);
    // 81 zero-cost entries under a count limit of 80 push out only p0.
    for (int i = 0; i < 81; ++i) {
        std::string key = "p";
        key += std::to_string(i);
        cache->setValue(i, key, 0);
    }
    EXPECT_EQ(cache->count(), 80);
    EXPECT_EQ(cache->value("p0"), std::nullopt);
    EXPECT_EQ(cache->value("p1"), 1);
}

TEST(LRUCache, MemoryWarningEmptiesTheCacheWhichKeepsWorking)
{
    platform::NotificationCenter center;
    auto cache = makeCache(100, 80, center);
    cache->setValue(1, "a", 5);
    cache->setValue(2, "b", 5);
    // The warning empties the cache and resets the cost; any other notification name leaves it
    // alone.
    center.post(kDidReceiveMemoryWarningNotification);
    EXPECT_TRUE(cache->isEmpty());
    EXPECT_EQ(cache->totalCost(), 0);
    cache->setValue(3, "c", 1);
    EXPECT_EQ(cache->value("c"), 3);

    center.post("somethingElse");
    EXPECT_EQ(cache->count(), 1);
}

TEST(LRUCache, DestroyedCacheStopsObserving)
{
    platform::NotificationCenter center;
    {
        auto cache = makeCache(100, 80, center);
        // Creating the cache registers one observer, and leaving the scope removes it, so the
        // later post reaches no cache.
        EXPECT_EQ(center.observerCount(kDidReceiveMemoryWarningNotification), 1u);
    }
    EXPECT_EQ(center.observerCount(kDidReceiveMemoryWarningNotification), 0u);
    center.post(kDidReceiveMemoryWarningNotification);
}

TEST(LRUCache, ManyThreadsKeepTheLimitsAndTheCostSum)
{
    platform::NotificationCenter center;
    auto cache = makeCache(1000, 50, center);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Keys cycle through 120 names against a count limit of 50, so evictions, reads
                // and memory warnings interleave across the threads.
                const std::string key = std::to_string((i * 7 + t) % 120);
                cache->setValue(i, key, i % 5);
                cache->value(std::to_string(i % 120));
                if (i % 97 == 0)
                    center.post(kDidReceiveMemoryWarningNotification);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_LE(cache->count(), 50);
    EXPECT_LE(cache->totalCost(), 1000);
    int64_t sum = 0;
    // Counting the keys still readable must give count, so the entries and the count agree.
    for (int k = 0; k < 120; ++k) {
        if (cache->value(std::to_string(k)))
            ++sum;
    }
    EXPECT_EQ(sum, cache->count());
}
