/*
 * Tests small platform services: MD5 hex digests, seeded and scripted random sources and the
 * global random source, a notification center whose observers are tied to tokens, and a bundle
 * that resolves resource paths inside one folder. The bundle tests also cover how the main bundle
 * is found, from an environment variable or by climbing up from an executable's folder. A missing
 * required resource ends the process.
 */
#include "platform/base/AppFolders.h"
#include "platform/base/Bundle.h"
#include "platform/base/Md5.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Random.h"
#include "platform/base/RunLoop.h"
#include "tests/platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

using namespace platform;

TEST(Md5, KnownDigestsInBothCases)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // HexCase::Upper changes only the letter case of the same digest.
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog", HexCase::Upper), "9E107D9D372BB6826BD81D3542A419D6");
}

TEST(Random, SeededSourcesRepeatAndDrawsStayInRange)
{
    // Equal seeds must give equal sequences over five draws, and a different seed must give a
    // different one.
    SeededRandom a(42), b(42), c(43);
    std::vector<uint64_t> va, vb, vc;
    for (int i = 0; i < 5; ++i) {
        va.push_back(a.next());
        vb.push_back(b.next());
        vc.push_back(c.next());
    }
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);

    SeededRandom r(7);
    std::set<int64_t> seen;
    // A thousand draws check the bounds: draw(n) gives [0, n), drawInRange gives both ends
    // inclusive, and unit() gives [0, 1). The set also shows that all six values of draw(6) occur.
    for (int i = 0; i < 1000; ++i) {
        const int64_t v = r.draw(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen.insert(v);
        const int64_t w = r.drawInRange(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LE(w, 3);
        const double u = r.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(seen.size(), 6u);
    // A zero bound gives 0 rather than failing.
    EXPECT_EQ(r.draw(0), 0);
}

TEST(Random, ShuffleKeepsTheItemsAndScriptedDrawsDecideTheOrder)
{
    SeededRandom r(1);
    std::vector<int> items(20);
    std::iota(items.begin(), items.end(), 0);
    auto shuffled = r.shuffled(items);
    // For seed 1 the twenty items must move, and sorting them back shows the shuffle is a
    // permutation that neither drops nor repeats an item.
    EXPECT_NE(shuffled, items);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, items);

    // Fisher–Yates from the back: draw(3) = 0 swaps items 2 and 0, draw(2) = 1 leaves item 1.
    ScriptedRandom scripted { 0, 1 };
    std::vector<std::string> abc { "a", "b", "c" };
    scripted.shuffle(abc);
    EXPECT_EQ(abc, (std::vector<std::string> { "c", "b", "a" }));

    ScriptedRandom installed { 4 };
    // The installed source replaces the global one for every randomSource() caller. It is cleared
    // with nullptr before the test ends, so the global pointer does not outlive this local object.
    setRandomSource(&installed);
    EXPECT_EQ(randomSource().draw(10), 4);
    EXPECT_EQ(randomSource().draw(3), 1);
    setRandomSource(nullptr);
}

TEST(NotificationCenter, DeliversToObserversOfTheNameWithThePayload)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // payloadAs<std::string>() gives access to the posted payload. Only observers of the posted
    // name are called, so the "other" observer never hears anything.
    auto a = center.observe("memory_warning", [&](const Notification& n) { heard.push_back("a:" + *n.payloadAs<std::string>()); });
    auto b = center.observe("memory_warning", [&](const Notification&) { heard.push_back("b"); });
    auto other = center.observe("other", [&](const Notification&) { heard.push_back("other"); });
    center.post("memory_warning", std::string("low"));
    EXPECT_EQ(heard, (std::vector<std::string> { "a:low", "b" }));

    // Resetting a token ends that observation, so only b hears the next post.
    a.reset();
    heard.clear();
    center.post("memory_warning", std::string("low"));
    EXPECT_EQ(heard, (std::vector<std::string> { "b" }));
    {
        // A token that goes out of scope removes its observer, so one observer of the name is left
        // (b).
        ObserverToken scoped = center.observe("memory_warning", [&](const Notification&) { heard.push_back("scoped"); });
    }
    EXPECT_EQ(center.observerCount("memory_warning"), 1u);
}

TEST(NotificationCenter, HandlersMayRemoveObserversAndObserveDuringAPost)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    ObserverToken second;
    ObserverToken added;
    // Within one post, a handler may end itself and later observers and may add new ones. An ended
    // observer is skipped even if it comes later in the same post, and a new one is not called
    // until the next post.
    ObserverToken first = center.observe("n", [&](const Notification&) {
        heard.push_back("first");
        first.reset();  // itself
        second.reset(); // a later one: must not be called in this post
        added = center.observe("n", [&](const Notification&) { heard.push_back("added"); });
    });
    second = center.observe("n", [&](const Notification&) { heard.push_back("second"); });
    ObserverToken third = center.observe("n", [&](const Notification&) {
        heard.push_back("third");
        // A nested post is delivered at once, before the outer post goes on.
        center.post("nested");
    });
    ObserverToken nested = center.observe("nested", [&](const Notification&) { heard.push_back("nested"); });

    center.post("n");
    // second was ended before its turn, and added was registered during this post, so neither is
    // called.
    EXPECT_EQ(heard, (std::vector<std::string> { "first", "third", "nested" }));
    heard.clear();
    center.post("n");
    // first is gone, and added runs last because it was registered after third.
    EXPECT_EQ(heard, (std::vector<std::string> { "third", "nested", "added" }));
}

TEST(NotificationCenter, ObserverWithAnExecutorHearsOnItsTurn)
{
    VirtualTime time;
    NotificationCenter center;
    int heard = 0;
    // With an executor, delivery is queued on mainLoop() rather than made inside post(), so
    // nothing is heard until the loop runs.
    auto token = center.observe("became_active", [&](const Notification&) { ++heard; }, &mainLoop());
    center.post("became_active");
    EXPECT_EQ(heard, 0);
    time.runUntilIdle();
    EXPECT_EQ(heard, 1);
    center.post("became_active");
    token.reset(); // ended before its turn: not called
    time.runUntilIdle();
    EXPECT_EQ(heard, 1);
}

TEST(Bundle, FindsResourcesByNameAndTypeAndRefusesPathsOutside)
{
    TempFolder temp;
    ASSERT_TRUE(files::writeText(temp / "seed.db", "db"));
    ASSERT_TRUE(files::createDirectories(temp / "de.lproj"));
    ASSERT_TRUE(files::createDirectories(temp / "ru.lproj"));
    ASSERT_TRUE(files::writeText(temp / "de.lproj" / "Localizable.strings", "x"));
    // A file placed next to the bundle folder, so lookups that try to escape the folder have a
    // real target to refuse.
    ASSERT_TRUE(files::writeText(temp.path().parent_path() / "outside.txt", "no"));
    Bundle bundle(temp.path());

    EXPECT_EQ(bundle.pathForResource("seed", "db"), temp / "seed.db");
    // Name and type are joined with a dot. With an empty type the name is used as given.
    EXPECT_EQ(bundle.pathForResource("seed.db", ""), temp / "seed.db");
    EXPECT_EQ(bundle.text("seed", "db"), "db");
    // The third argument names a subfolder inside the bundle to search.
    EXPECT_EQ(bundle.text("Localizable", "strings", "de.lproj"), "x");
    EXPECT_FALSE(bundle.pathForResource("seed", "json"));
    // A parent step is refused whether it sits in the name or in the folder, even though the file
    // exists.
    EXPECT_FALSE(bundle.pathForResource("../outside", "txt"));
    EXPECT_FALSE(bundle.pathForResource("outside", "txt", ".."));
    // Lookup by type alone returns the matching entries, directories included, in the order de
    // then ru.
    EXPECT_EQ(bundle.pathsForResources("lproj"), (std::vector<std::filesystem::path> { temp / "de.lproj", temp / "ru.lproj" }));
    for (const char* outside : { "..", "de.lproj/../..", "/" })
        EXPECT_TRUE(bundle.pathsForResources("txt", outside).empty()) << outside;
    EXPECT_TRUE(bundle.pathsForResources("../txt").empty());
    // A bundle with an empty root finds no data.
    EXPECT_FALSE(Bundle({}).data("seed", "db"));
    // The outside file lies beyond the temporary folder, so it is removed here by hand.
    std::filesystem::remove(temp.path().parent_path() / "outside.txt");
}

TEST(Bundle, MainBundleFolderComesFromTheEnvironment)
{
    TempFolder temp;
    const char* saved = std::getenv("LEXAFY_BUNDLE");
    // The old value is copied before setenv, because setenv may overwrite the storage that
    // getenv's pointer refers to.
    const std::string previous = saved ? saved : "";
    ::setenv("LEXAFY_BUNDLE", temp.path().c_str(), 1);
    EXPECT_EQ(Bundle::locateMainBundle(), temp.path());
    if (saved)
        ::setenv("LEXAFY_BUNDLE", previous.c_str(), 1);
    else
        ::unsetenv("LEXAFY_BUNDLE");
}

// The cases show how far the search climbs: the bundle folder is found from the executable's own
// folder and from up to three folders above it, but not from four above (a/b/c/d).
TEST(Bundle, ProgramsFindTheBuildBundleFromTheirOwnFolders)
{
    TempFolder temp;
    const auto build = temp.path() / "build" / "debug";
    std::filesystem::create_directories(build / "bundle");
    const struct {
        const char* executable;
        bool found;
    } cases[] {
        { "app/lexafy", true },
        { "tools/uigallery/uigallery", true },
        { "tests/platform/base/platform_base_tests", true },
        { "lexafy", true },
        { "a/b/c/d/too_deep", false },
    };
    for (const auto& c : cases) {
        const auto found = Bundle::locateBundleNear(build / c.executable);
        EXPECT_EQ(found.has_value(), c.found) << c.executable;
        if (found) {
            EXPECT_EQ(*found, build / "bundle") << c.executable;
        }
    }
}

TEST(BundleDeathTest, AMissingRequiredResourceStopsWithAClearMessage)
{
    // The threadsafe style re-runs the test binary for the death test rather than forking the
    // threaded process as it is.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder temp;
    Bundle bundle(temp.path());
    // The process must exit with code 1, and the message must name the resource with its type.
    EXPECT_EXIT(bundle.requiredData("GoogleService-Info", "plist"), testing::ExitedWithCode(1),
        "GoogleService-Info.plist\" is missing from the application bundle");
}
