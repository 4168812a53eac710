#include "platform/services/DesktopLocalNotifications.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Calendar.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr double kMarch28Noon = 1774695600; // 2026-03-28 12:00 in Berlin, the day before summer time

struct ShownDisplay final : NotificationDisplay {
    bool isAvailable = true;
    std::vector<NotificationRequest> shown;
    std::vector<std::function<void(NotificationResponse::Action)>> responders;
    bool show(const NotificationRequest& request, std::function<void(NotificationResponse::Action)> onResponse) override
    {
        if (!isAvailable)
            return false;
        shown.push_back(request);
        responders.push_back(std::move(onResponse));
        return true;
    }
};

struct Responses final : NotificationResponseDelegate {
    std::vector<NotificationResponse> received;
    int completions = 0;
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override
    {
        received.push_back(response);
        completion();
        ++completions;
    }
};

class NotificationCentreTest : public ::testing::Test {
protected:
    NotificationCentreTest()
    {
        folder = fs::temp_directory_path() / ("lexafy-notifications-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        file = desktopNotificationsPath(folder);
    }
    ~NotificationCentreTest() override { fs::remove_all(folder); }

    std::unique_ptr<DesktopLocalNotifications> makeCentre(std::optional<bool> answer = true)
    {
        auto centre = std::make_unique<DesktopLocalNotifications>(file);
        centre->setDisplay(&display);
        centre->setDelegate(&responses);
        centre->setPermissionPrompt([this, answer](std::function<void(bool)> reply) {
            ++prompts;
            if (answer)
                reply(*answer);
        });
        centre->setBannerPresenter([this](const NotificationRequest& request, std::function<void(NotificationResponse::Action)> onResponse) {
            banners.push_back(request);
            bannerResponders.push_back(std::move(onResponse));
        });
        return centre;
    }

    void authorize(DesktopLocalNotifications& centre)
    {
        centre.requestAuthorization({ .alert = true, .sound = true }, nullptr);
        time.runUntilIdle();
    }

    static NotificationRequest interval(std::string id, double seconds) { return { id, "Body of " + id, true, TimeIntervalTrigger { seconds } }; }
    static NotificationRequest daily(std::string id, int hour, int minute) { return { id, "Body of " + id, true, CalendarTrigger { hour, minute, true } }; }

    TimeZoneOverride zone { "Europe/Berlin" };
    VirtualTime time { kMarch28Noon };
    fs::path folder;
    fs::path file;
    ShownDisplay display;
    Responses responses;
    int prompts = 0;
    std::vector<NotificationRequest> banners;
    std::vector<std::function<void(NotificationResponse::Action)>> bannerResponders;
    static inline int counter = 0;
};

std::vector<std::string> ids(const std::vector<NotificationRequest>& requests)
{
    std::vector<std::string> result;
    for (const auto& r : requests)
        result.push_back(r.identifier);
    return result;
}

} // namespace

TEST_F(NotificationCentreTest, InvalidRequestsAreLoggedAndNotAdded)
{
    auto centre = makeCentre();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NotificationRequest invalid[] = {
        interval("", 60),
        interval("zero", 0),
        interval("negative", -5),
        interval("nan", nan),
        daily("hour", 24, 0),
        daily("minute", 9, 60),
        daily("negative-hour", -1, 0),
        { "negative-spacing", "b", true, TimeIntervalTrigger { 60 }, 0, { std::nullopt, -1, std::nullopt } },
        { "quiet-hour", "b", true, TimeIntervalTrigger { 60 }, 0, { QuietHours { 24, 0, 8, 0 }, 0, std::nullopt } },
        { "quiet-minute", "b", true, TimeIntervalTrigger { 60 }, 0, { QuietHours { 22, 0, 8, -1 }, 0, std::nullopt } },
    };
    for (const auto& request : invalid) {
        LogCapture log;
        centre->add(request);
        EXPECT_TRUE(log.contains("not added")) << request.identifier;
    }
    EXPECT_TRUE(centre->pendingRequests().empty());

    // The edges of the ranges are fine; a same identifier replaces.
    centre->add(daily("daily", 23, 59));
    centre->add(daily("early", 0, 0));
    centre->add(interval("daily", 1));
    EXPECT_EQ(ids(centre->pendingRequests()), (std::vector<std::string> { "daily", "early" }));
    EXPECT_EQ(centre->nextFireTime("daily"), int64_t(kMarch28Noon) + 1);
}

TEST_F(NotificationCentreTest, KeepsTheSixtyFourSoonest)
{
    auto centre = makeCentre();
    for (int i = 70; i >= 1; --i)
        centre->add(interval("n" + std::to_string(i), i * 60.0));
    auto pending = ids(centre->pendingRequests());
    ASSERT_EQ(pending.size(), 64u);
    EXPECT_EQ(pending.front(), "n1");
    EXPECT_EQ(pending.back(), "n64");
}

TEST_F(NotificationCentreTest, PendingListIsPrivateAndSurvivesARestartExceptMissedOneShots)
{
    {
        auto centre = makeCentre();
        authorize(*centre);
        centre->add(interval("soon", 60));
        centre->add(interval("later", 7200));
        centre->add(daily("daily", 9, 30));
        time.runUntilIdle(); // written at the end of the turn
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Closed for two hours minus a minute: "soon" was missed, "later" is still ahead.
    time.clock().setWall(kMarch28Noon + 7140);
    auto reopened = makeCentre();
    EXPECT_EQ(ids(reopened->pendingRequests()), (std::vector<std::string> { "later", "daily" }));
    EXPECT_EQ(reopened->nextFireTime("later"), int64_t(kMarch28Noon) + 7200);
    // The decision was kept: no second question.
    bool granted = false;
    reopened->requestAuthorization({ .alert = true, .sound = true }, [&](bool g) { granted = g; });
    time.runUntilIdle();
    EXPECT_TRUE(granted);
    EXPECT_EQ(prompts, 1);
}

TEST_F(NotificationCentreTest, ADamagedPendingListIsKeptAsideAndANewOneStarts)
{
    const char* damaged[] = { "{ not json", "[\"a list\"]", "" };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        files::writeText(file, text, 0600);
        LogCapture log;
        auto centre = makeCentre();
        EXPECT_TRUE(centre->pendingRequests().empty());
        EXPECT_TRUE(log.contains("unreadable"));
        centre->add(interval("later", 600));
        centre->flush();

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with("pending.json.corrupt-"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(files::readText(aside[0]), std::string(text)) << "the damaged list is kept as it was";
        centre.reset();
        EXPECT_EQ(ids(makeCentre()->pendingRequests()), std::vector<std::string> { "later" }) << "the new list is written";
    }
}

TEST_F(NotificationCentreTest, APendingListThatCannotBeReadIsNeverWrittenOver)
{
    // A link to a folder where the file should be: it cannot be read, and writing would replace it.
    fs::create_directories(file.parent_path());
    fs::create_directories(folder / "elsewhere");
    fs::create_directory_symlink(folder / "elsewhere", file);
    LogCapture log;
    auto centre = makeCentre();
    EXPECT_TRUE(centre->pendingRequests().empty());
    EXPECT_TRUE(log.contains("cannot read"));
    centre->add(interval("soon", 60));
    centre->flush();
    EXPECT_EQ(ids(centre->pendingRequests()), std::vector<std::string> { "soon" }) << "kept in memory";
    EXPECT_TRUE(fs::is_symlink(file)) << "the file is left as it was";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("pending.json.corrupt-"));
}

TEST_F(NotificationCentreTest, CalendarTriggersKeepTheLocalTimeAcrossDaylightSaving)
{
    auto centre = makeCentre();
    authorize(*centre);
    centre->setForeground(false);
    centre->add(daily("daily", 9, 30));
    centre->add(daily("gap", 2, 30)); // 02:30 does not exist on 29 March
    EXPECT_EQ(centre->nextFireTime("daily"), 1774769400); // 29 March 09:30 summer time
    EXPECT_EQ(centre->nextFireTime("gap"), 1774747800);   // 03:30, after the gap

    time.advanceSeconds(1774769400 - kMarch28Noon);
    ASSERT_EQ(ids(display.shown), (std::vector<std::string> { "gap", "daily" }));
    EXPECT_EQ(centre->nextFireTime("daily"), 1774855800); // 30 March 09:30, 24 hours later
    EXPECT_EQ(ids(centre->pendingRequests()).size(), 2u) << "repeating notifications stay pending";

    // Back to winter time: 25 October has 25 hours, and 02:30 comes twice (the first one counts).
    time.clock().setWall(1792836000); // 24 October 12:00
    centre->add(daily("autumn", 2, 30));
    centre->add(daily("daily", 9, 30));
    EXPECT_EQ(centre->nextFireTime("autumn"), 1792888200);
    EXPECT_EQ(centre->nextFireTime("daily"), 1792917000);
    EXPECT_EQ(1792917000 - 1792836000, 21 * 3600 + 30 * 60 + 3600);
}

// A repeating trigger with a first moment fires from that day on, also after a restart; one whose
// first moment has passed fires at its next hour and minute.
TEST_F(NotificationCentreTest, ARepeatingTriggerWaitsForItsFirstDay)
{
    constexpr int64_t kMarch29 = 1774738800; // 29 March 00:00, the day summer time starts
    constexpr int64_t kMarch29Evening = 1774807200; // 29 March 20:00 summer time
    {
        auto centre = makeCentre();
        authorize(*centre);
        centre->setForeground(false);
        centre->add({ "tomorrow", "b", true, CalendarTrigger { 20, 0, true, kMarch29 } });
        centre->add({ "started", "b", true, CalendarTrigger { 20, 0, true, int64_t(kMarch28Noon) - 86400 } });
        EXPECT_EQ(centre->nextFireTime("tomorrow"), kMarch29Evening);
        EXPECT_EQ(centre->nextFireTime("started"), kMarch29Evening - 86400 + 3600); // today, 20:00 winter time
        centre->flush();
    }
    auto reopened = makeCentre();
    EXPECT_EQ(reopened->nextFireTime("tomorrow"), kMarch29Evening);
    authorize(*reopened);
    reopened->setForeground(false);
    time.advanceSeconds(double(kMarch29Evening + 86400 - kMarch28Noon));
    EXPECT_EQ(ids(display.shown), (std::vector<std::string> { "started", "started", "tomorrow", "started", "tomorrow" }));
}

TEST_F(NotificationCentreTest, FiresOnlyOutsideTheForeground)
{
    auto centre = makeCentre();
    authorize(*centre);

    // In front: due notifications are not shown and one-shots are gone.
    centre->add(interval("front", 60));
    time.advanceSeconds(61);
    EXPECT_TRUE(display.shown.empty());
    EXPECT_TRUE(centre->pendingRequests().empty());

    // Behind: shown once through the desktop service; the click and the close come back as
    // responses.
    centre->setForeground(false);
    centre->add(interval("behind", 60));
    centre->add(interval("second", 120));
    time.advanceSeconds(59);
    EXPECT_TRUE(display.shown.empty());
    time.advanceSeconds(61);
    ASSERT_EQ(ids(display.shown), (std::vector<std::string> { "behind", "second" }));
    EXPECT_TRUE(centre->pendingRequests().empty());
    display.responders[0](NotificationResponse::Action::Default);
    display.responders[1](NotificationResponse::Action::Dismiss);
    ASSERT_EQ(responses.received.size(), 2u);
    EXPECT_EQ(responses.received[0].action, NotificationResponse::Action::Default);
    EXPECT_EQ(responses.received[0].requestIdentifier, "behind");
    EXPECT_EQ(responses.received[0].body, "Body of behind");
    EXPECT_EQ(responses.received[1].action, NotificationResponse::Action::Dismiss);
    EXPECT_EQ(responses.completions, 2);
}

TEST_F(NotificationCentreTest, WithoutADesktopServiceABannerShowsWhenTheWindowReturns)
{
    display.isAvailable = false;
    auto centre = makeCentre();
    authorize(*centre);
    centre->setForeground(false);
    centre->add(interval("review", 30));
    time.advanceSeconds(30);
    EXPECT_TRUE(banners.empty());
    centre->setForeground(true);
    ASSERT_EQ(ids(banners), (std::vector<std::string> { "review" }));
    bannerResponders[0](NotificationResponse::Action::Default);
    ASSERT_EQ(responses.received.size(), 1u);
    EXPECT_EQ(responses.received[0].action, NotificationResponse::Action::Default);

    centre->setForeground(false);
    centre->setForeground(true);
    EXPECT_EQ(banners.size(), 1u) << "each banner shows once";
}

TEST_F(NotificationCentreTest, PermissionIsAskedOnceAndUnpermittedRequestsStayPendingUnshown)
{
    auto centre = makeCentre(false);
    std::vector<bool> answers;
    centre->requestAuthorization({ .alert = true, .sound = true }, [&](bool granted) { answers.push_back(granted); });
    centre->requestAuthorization({ .alert = true, .sound = false }, [&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    time.runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool> { false, false }));
    EXPECT_EQ(prompts, 1);

    centre->requestAuthorization({ .alert = true, .sound = true }, [&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers.size(), 2u);
    time.runUntilIdle();
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_EQ(prompts, 1);

    centre->setForeground(false);
    centre->add(interval("review", 60));
    time.advanceSeconds(3600);
    EXPECT_TRUE(display.shown.empty());
    EXPECT_EQ(ids(centre->pendingRequests()), (std::vector<std::string> { "review" }));
}

TEST_F(NotificationCentreTest, AnUnansweredPromptLeavesTheCallerWaiting)
{
    auto centre = makeCentre(std::nullopt);
    bool called = false;
    centre->requestAuthorization({ .alert = true, .sound = true }, [&](bool) { called = true; });
    time.runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_EQ(prompts, 1);
}

// The machine sleeps from noon to 17:30 past three reminders planned with a spacing of two hours.
// On waking the most relevant of them is shown alone; the other one-shot reminders follow two hours
// apart, and the daily one passed over waits for its hour tomorrow.
TEST_F(NotificationCentreTest, AfterAClockJumpTheMostRelevantOverdueFiresAndTheOthersKeepTheirSpacing)
{
    constexpr double kHour = 3600;
    auto centre = makeCentre();
    authorize(*centre);
    centre->setForeground(false);
    auto withRelevance = [](NotificationRequest request, int relevance) {
        request.relevance = relevance;
        request.placement.spacing = 2 * int64_t(kHour);
        return request;
    };
    centre->add(withRelevance(interval("goal", 1 * kHour), 3));   // 13:00
    centre->add(withRelevance(interval("review", 3 * kHour), 4)); // 15:00
    centre->add(withRelevance(daily("daily", 17, 0), 1));         // 17:00, every day
    centre->add(withRelevance(interval("streak", 7 * kHour), 2)); // 19:00
    time.runUntilIdle();
    EXPECT_TRUE(display.shown.empty());

    time.clock().setWall(kMarch28Noon + 5.5 * kHour);
    time.advanceSeconds(60); // the centre looks at least once a minute: 17:31
    const double woke = kMarch28Noon + 5.5 * kHour + 60;
    ASSERT_EQ(ids(display.shown), (std::vector<std::string> { "review" }));
    EXPECT_EQ(centre->nextFireTime("goal"), int64_t(woke + 2 * kHour));
    EXPECT_EQ(centre->nextFireTime("streak"), int64_t(woke + 4 * kHour));
    EXPECT_EQ(centre->nextFireTime("daily"), int64_t(kMarch28Noon + 28 * kHour)); // 29 March 17:00, summer time

    time.advanceSeconds(2 * kHour - 1);
    EXPECT_EQ(display.shown.size(), 1u);
    time.advanceSeconds(1);
    EXPECT_EQ(ids(display.shown), (std::vector<std::string> { "review", "goal" }));
    time.advanceSeconds(2 * kHour);
    EXPECT_EQ(ids(display.shown), (std::vector<std::string> { "review", "goal", "streak" }));

    // The relevance and the placement are kept with the pending list.
    auto kept = withRelevance(interval("kept", kHour), 7);
    kept.placement.quietHours = QuietHours { 22, 30, 7, 15 };
    kept.placement.until = int64_t(kMarch28Noon) + 86400;
    centre->add(kept);
    centre->flush();
    auto reopened = makeCentre();
    auto pending = reopened->pendingRequests();
    auto found = std::find_if(pending.begin(), pending.end(), [](const NotificationRequest& r) { return r.identifier == "kept"; });
    ASSERT_NE(found, pending.end());
    EXPECT_EQ(*found, kept);
}

// Reminders placed with quiet hours from 22:00 to 08:00 and a spacing of two hours, the way their
// scheduler places them: a review at 20:10, today's goal at 18:00 (for today only), tomorrow's
// streak at 10:00 (for tomorrow only) and the daily one at 12:00 from tomorrow on. The machine
// sleeps from noon; what shows on waking and when the rest come. One more row has a spacing of an
// hour while the pending reminders are two hours apart or more: the setting counts, not the gaps.
TEST_F(NotificationCentreTest, AfterAClockJumpNothingComesInTheQuietHoursAndWhatPassesItsDayIsDropped)
{
    auto calendar = Calendar::current();
    auto at = [&](int day, int hour, int minute) { return *calendar->date(2026, 3, day, hour, minute); };
    struct Case {
        const char* name;
        int64_t spacing;
        int64_t woke;
        std::vector<std::string> shownOnWaking;
        std::map<std::string, std::optional<int64_t>> next; // nothing: dropped
    };
    const Case cases[] = {
        { "woke in the evening", 7200, at(28, 20, 50), { "review" },
          { { "goal", std::nullopt }, { "streak", at(29, 10, 0) }, { "daily", at(29, 12, 0) } } },
        { "woke in the quiet hours", 7200, at(28, 23, 30), {},
          { { "review", at(29, 8, 0) }, { "goal", std::nullopt }, { "streak", at(29, 10, 0) }, { "daily", at(29, 12, 0) } } },
        { "woke in the morning's quiet hours", 7200, at(29, 6, 0), {},
          { { "review", at(29, 8, 0) }, { "goal", std::nullopt }, { "streak", at(29, 10, 0) }, { "daily", at(29, 12, 0) } } },
        { "the spacing setting, not the gaps", 3600, at(28, 20, 20), { "review" },
          { { "goal", at(28, 21, 20) }, { "streak", at(29, 10, 0) }, { "daily", at(29, 12, 0) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        time.clock().setWall(kMarch28Noon);
        display.shown.clear();
        auto centre = makeCentre();
        centre->removeAllPending();
        authorize(*centre);
        centre->setForeground(false);
        auto placed = [&](NotificationRequest request, int relevance, std::optional<int64_t> until) {
            request.relevance = relevance;
            request.placement = { QuietHours { 22, 0, 8, 0 }, c.spacing, until };
            return request;
        };
        centre->add(placed(interval("review", double(at(28, 20, 10)) - kMarch28Noon), 4, std::nullopt));
        centre->add(placed(interval("goal", double(at(28, 18, 0)) - kMarch28Noon), 3, at(29, 0, 0)));
        centre->add(placed(interval("streak", double(at(29, 10, 0)) - kMarch28Noon), 2, at(30, 0, 0)));
        centre->add(placed({ "daily", "Body of daily", true, CalendarTrigger { 12, 0, true, at(29, 0, 0) } }, 1, std::nullopt));
        time.runUntilIdle();

        time.clock().setWall(double(c.woke - 60));
        time.advanceSeconds(60); // the centre looks at least once a minute
        EXPECT_EQ(ids(display.shown), c.shownOnWaking);
        for (const auto& [identifier, next] : c.next)
            EXPECT_EQ(centre->nextFireTime(identifier), next) << identifier << " after waking at " << calendar->formatTime(c.woke);

        // What is left comes at its new time, one by one.
        std::vector<std::string> expected = c.shownOnWaking;
        std::vector<std::pair<int64_t, std::string>> coming;
        for (const auto& identifier : { "review", "goal", "streak", "daily" }) {
            if (auto next = centre->nextFireTime(identifier))
                coming.emplace_back(*next, identifier);
        }
        std::sort(coming.begin(), coming.end());
        for (const auto& [when, identifier] : coming) {
            time.advanceSeconds(double(when) - time.clock().now() - 1);
            EXPECT_EQ(display.shown.size(), expected.size()) << "before " << identifier;
            time.advanceSeconds(1);
            expected.push_back(identifier);
            EXPECT_EQ(ids(display.shown), expected);
        }
    }
}

// Reminders are placed on whole seconds, the way their scheduler counts them, whatever fraction of
// a second it is when they are added: today's goal at 14:00:00 sits exactly at the edge of the
// spacing window (an hour) of the daily one at 15:00, and stays there when a jump of the clock
// places it again; on waking at 13:00 the one that fires then puts the goal at the window's other
// edge. A list written with a fraction in its times reads them as the whole second before.
TEST_F(NotificationCentreTest, RemindersStandOnWholeSecondsAndAWindowsEdgeIsAllowed)
{
    auto calendar = Calendar::current();
    auto at = [&](int hour, int minute, int second) { return *calendar->date(2026, 3, 28, hour, minute, second); };
    struct Case {
        const char* name;
        double addedFraction;
        double woke;
        bool isReadFromAnOlderList;
    };
    const Case cases[] = {
        { "added on the second", 0, double(at(12, 46, 0)) + 0.7, false },
        { "added a quarter second in", 0.25, double(at(12, 46, 0)) + 0.7, false },
        { "added half a second in", 0.5, double(at(12, 46, 0)), false },
        { "added just before the next second", 0.999, double(at(12, 46, 0)) + 0.5, false },
        { "woke an hour before the goal", 0.5, double(at(13, 0, 0)) + 0.3, false },
        { "a fraction written in the list", 0.6, double(at(12, 46, 0)) + 0.7, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        time.clock().setWall(kMarch28Noon + c.addedFraction);
        display.shown.clear();
        auto centre = makeCentre();
        centre->removeAllPending();
        authorize(*centre);
        auto placed = [](NotificationRequest request, int relevance) {
            request.relevance = relevance;
            request.placement.spacing = 3600;
            return request;
        };
        // The scheduler's intervals count from the whole second it read the clock at.
        centre->add(placed(interval("first", double(at(12, 30, 0)) - kMarch28Noon), 4));
        centre->add(placed(interval("goal", double(at(14, 0, 0)) - kMarch28Noon), 3));
        centre->add(placed(daily("daily", 15, 0), 1));
        time.runUntilIdle();
        if (c.isReadFromAnOlderList) {
            centre->flush();
            auto list = nlohmann::json::parse(*files::readText(file));
            for (auto& pending : list["pending"]) {
                if (pending["identifier"] == "goal")
                    pending["fireAt"] = pending["fireAt"].get<double>() + c.addedFraction;
            }
            files::writeText(file, list.dump(), 0600);
            centre = makeCentre();
        }
        EXPECT_EQ(centre->nextFireTime("goal"), at(14, 0, 0));
        centre->setForeground(false);

        time.clock().setWall(c.woke - 60);
        time.advanceSeconds(60); // the centre looks at least once a minute
        EXPECT_EQ(ids(display.shown), (std::vector<std::string> { "first" }));
        EXPECT_EQ(centre->nextFireTime("goal"), at(14, 0, 0));
        EXPECT_EQ(centre->nextFireTime("daily"), at(15, 0, 0));
        time.advanceSeconds(double(at(14, 0, 0)) + 0.5 - time.clock().now());
        EXPECT_EQ(ids(display.shown), (std::vector<std::string> { "first", "goal" }));
    }
}

// A list written before requests carried a placement still loads: its requests move nowhere and
// keep no spacing.
TEST_F(NotificationCentreTest, APendingListWithoutPlacementsLoads)
{
    fs::create_directories(file.parent_path());
    files::writeText(file, R"({"authorization": true, "pending": [
        {"identifier": "review", "body": "b", "defaultSound": true, "relevance": 4, "fireAt": 1774702800,
         "trigger": {"kind": "interval", "seconds": 7200}}]})", 0600);
    auto centre = makeCentre();
    const NotificationRequest expected { "review", "b", true, TimeIntervalTrigger { 7200 }, 4 };
    EXPECT_EQ(centre->pendingRequests(), std::vector<NotificationRequest> { expected });
    EXPECT_EQ(centre->nextFireTime("review"), 1774702800);
}

TEST(NotificationPlacement, MergeRangesSortsAndJoinsOverlappingAndTouchingRanges)
{
    struct Case {
        const char* name;
        std::vector<SecondsRange> input;
        std::vector<SecondsRange> expected;
    };
    const Case cases[] = {
        { "none", {}, {} },
        { "touching join", { { 0, 100 }, { 101, 200 } }, { { 0, 200 } } },
        { "one second apart stay", { { 0, 100 }, { 102, 200 } }, { { 0, 100 }, { 102, 200 } } },
        { "contained is skipped", { { 0, 100 }, { 10, 50 }, { 100, 100 } }, { { 0, 100 } } },
        { "overlap extends", { { 0, 100 }, { 50, 150 }, { 140, 300 } }, { { 0, 300 } } },
        { "unsorted", { { 50, 60 }, { 0, 10 }, { 12, 20 } }, { { 0, 10 }, { 12, 20 }, { 50, 60 } } },
        { "empty windows dropped", { { 10, 5 }, { 20, 30 } }, { { 20, 30 } } },
        { "single second", { { 7, 7 } }, { { 7, 7 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeRanges(c.input), c.expected) << c.name;
}
