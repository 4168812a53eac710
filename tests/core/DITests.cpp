/*
 * Checks that the process-wide container hands out one instance per service even when eight
 * threads ask for all four at the same instant. Building the services must also connect the config
 * to the container's storage, configure the outside client once and fetch nothing.
 */
#include "core/DI.h"

#include "core/AggregatedRemoteConfigStorage.h"
#include "core/Analytics.h"
#include "core/RatingDefaults.h"
#include "core/RemoteConfig.h"
#include "core/RemoteConfigService.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>

// The container lives for the whole process, so this program holds only this test.
TEST(DI, EachServiceIsCreatedOnceWhenManyThreadsReadItFirst)
{
    coretest::CoreFixture env;
    constexpr int kThreads = 8;
    std::vector<const void*> configs(kThreads), storages(kThreads), services(kThreads), ratings(kThreads);
    std::vector<std::thread> threads;
    // The latch opens only when all eight threads have arrived, so the first reads of every
    // service really race.
    std::latch start(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait(); // every thread reads first at the same moment
            configs[i] = &DI::remoteConfig();
            storages[i] = &DI::remoteConfigStorage();
            services[i] = &DI::remoteConfigService();
            ratings[i] = &DI::ratingDefaults();
        });
    }
    for (auto& t : threads)
        t.join();

    // Counts the distinct addresses seen; 1 means every thread got the same object.
    auto distinct = [](const std::vector<const void*>& v) { return std::set<const void*>(v.begin(), v.end()).size(); };
    EXPECT_EQ(distinct(configs), 1u);
    EXPECT_EQ(distinct(storages), 1u);
    EXPECT_EQ(distinct(services), 1u);
    EXPECT_EQ(distinct(ratings), 1u);
    // The storage the config reads from must be the container's storage, compared as base-class
    // pointers.
    EXPECT_EQ(&DI::remoteConfig().storage(), static_cast<RemoteConfigStorage*>(&DI::remoteConfigStorage()));
    EXPECT_EQ(env.remoteClient.settingsCount(), 1) << "one outside-service storage";
    EXPECT_EQ(env.analytics.configurations().size(), 1u) << "the outside client is configured once";

    // A later request of the application delegate changes nothing.
    FirebaseInitializer::shared().initialize();
    // Initializing again after the container already did must not configure the client a second
    // time.
    EXPECT_EQ(env.analytics.configurations().size(), 1u);
    EXPECT_EQ(env.remoteClient.fetchCount(), 0) << "creating the storages fetches nothing";
}
