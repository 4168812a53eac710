/*
 * Runs WordStatusHelper's status texts against the application's real text bundle and checks
 * English and Russian output. The language is chosen by the "ui_language" preference or, when that
 * is unset, by the device locale. For each test the fixture installs a fresh in-memory preference
 * store and a virtual clock, then restores the previous store and clears the clock, so settings
 * and time cannot leak between tests. Row mimics a word row with a queue, last time, interval and
 * step per direction.
 */
#include "core/DeviceLocale.h"
#include "learning/rules/WordStatus.h"
#include "platform/base/Clock.h"
#include "platform/base/PreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A word row as the list screens hand it over.
struct Row {
    // Both queues default to 2, which the learnt rows keep; the fresh row sets them to 0 and is
    // then reported as new.
    std::int64_t queueRecognition = 2, queueReproduction = 2;
    std::optional<std::int64_t> tsLastRecognition, tsLastReproduction;
    std::optional<std::int64_t> intervalRecognition, intervalReproduction;
    std::int64_t stepRecognition = 1, stepReproduction = 3;
};

// The application's own texts (the bundle the tests run with), a memory preference store, an English
// device and a clock that stands still.
class LocalizedStatusTextsTest : public ::testing::Test {
protected:
    // setStandard returns the store it replaces; keeping it lets the destructor put that store
    // back.
    LocalizedStatusTextsTest() : m_previous(platform::PreferenceStore::setStandard(m_store))
    {
        platform::setCurrentClock(&clock);
    }
    ~LocalizedStatusTextsTest() override
    {
        // Teardown runs in reverse order of setup: the clock is cleared first, then the old store
        // is reinstated.
        platform::setCurrentClock(nullptr);
        platform::PreferenceStore::setStandard(m_previous);
    }
    void setUiLanguage(const std::string& code) { m_store->setString("ui_language", code); }
    std::int64_t now() const { return clock.unixSeconds(); }

    platform::VirtualClock clock;
    // Every test starts on an English device unless it installs its own override.
    DeviceLocaleOverride locale{"en-US"};

private:
    std::shared_ptr<platform::PreferenceStore> m_store = std::make_shared<platform::PreferenceStore>();
    std::shared_ptr<platform::PreferenceStore> m_previous;
};

TEST_F(LocalizedStatusTextsTest, TextsFollowTheInterfaceLanguage)
{
    Row learnt;
    // Last review 100 seconds ago with an interval of 100 s plus 5 days puts the next review
    // exactly 5 days from now, hence "Review in 5 days".
    learnt.tsLastRecognition = learnt.tsLastReproduction = now() - 100;
    learnt.intervalRecognition = learnt.intervalReproduction = 100 + 5 * 86400;
    Row fresh;
    fresh.queueRecognition = fresh.queueReproduction = 0;

    struct Case {
        const char* language;
        const char* category;
        const char* learning;
        const char* browse;
    };
    for (const auto& c : {Case{"en", "Review in 5 days", "3rd review", "Learned"},
                          Case{"ru", "Повтор через 5 дней", "3-е повторение", "Выучено"}}) {
        setUiLanguage(c.language);
        EXPECT_EQ(WordStatusHelper::categoryStatusText(learnt, LearningWordCardMode::Random), c.category) << c.language;
        EXPECT_EQ(WordStatusHelper::learningStatusText(learnt, WordCardMode::Reproduction), c.learning) << c.language;
        EXPECT_EQ(WordStatusHelper::browseStatusText(learnt), c.browse) << c.language;
    }

    setUiLanguage("ru");
    EXPECT_EQ(WordStatusHelper::categoryStatusText(fresh, LearningWordCardMode::Random), "Новое");
    EXPECT_EQ(WordStatusHelper::learningStatusText(fresh, WordCardMode::Recognition), "Новое слово");
    EXPECT_EQ(WordStatusHelper::learningStatusText(learnt, WordCardMode::Recognition), "1-е повторение")
        << "the step of the card's own direction";
}

TEST_F(LocalizedStatusTextsTest, CategoryLineCountsFromTheCurrentClock)
{
    setUiLanguage("en");
    Row learnt;
    // Due two hours after now: 90 minutes later 30 minutes remain, and one more hour leaves it 30
    // minutes overdue, shown as "Review now".
    learnt.tsLastRecognition = learnt.tsLastReproduction = now();
    learnt.intervalRecognition = learnt.intervalReproduction = 2 * 3600;
    EXPECT_EQ(WordStatusHelper::categoryStatusText(learnt, LearningWordCardMode::Recognition), "Review in 2 hours");
    clock.advance(std::chrono::minutes(90));
    EXPECT_EQ(WordStatusHelper::categoryStatusText(learnt, LearningWordCardMode::Recognition), "Review in 30 minutes");
    clock.advance(std::chrono::hours(1));
    EXPECT_EQ(WordStatusHelper::categoryStatusText(learnt, LearningWordCardMode::Recognition), "Review now");
}

TEST_F(LocalizedStatusTextsTest, WithoutAnInterfaceLanguageTheDevicePicksTableAndOrdinal)
{
    Row learnt;
    learnt.stepReproduction = 2;
    // No ui_language is set in this test, so the device locale decides; the later English override
    // is the one in effect for the second check.
    DeviceLocaleOverride russian("ru-RU");
    EXPECT_EQ(WordStatusHelper::learningStatusText(learnt, WordCardMode::Reproduction), "2-е повторение");
    DeviceLocaleOverride english("en-GB");
    EXPECT_EQ(WordStatusHelper::learningStatusText(learnt, WordCardMode::Reproduction), "2nd review");
}

} // namespace
