/*
 * Builds and tears down the shared study fixture. The constructor sets up the application, binds
 * the virtual clock's loop, opens an in-memory database, writes English texts and Russian as
 * native language, runs background work at once, installs the analytics, notification and random
 * doubles, and adds the selected top100 category. The destructor unhooks those globals and closes
 * the database. The helpers are thin wrappers over test data, repository and preferences calls.
 */
#include "StudyFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/kit/Application.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/LocalNotifications.h"
#include "tests/support/fixtures/TestData.h"

StudyTest::StudyTest()
{
    platform::kit::Application::ensure();
    time.loop().bindToCurrentThread();
    testdata::openMemoryDatabase();
    prefs.standard().setString("ui_language", "en");
    // The interface language goes both into the preferences and into the settings repository.
    SettingsRepository::shared().save("ui_language", std::string("en"));
    prefs.standard().setString("native_language", "RUS");
    rx::schedulers::setBackground(rx::schedulers::immediate());
    platform::setAnalyticsClient(&analytics);
    platform::setLocalNotifications(&notifications);
    // Sixty-four scripted draws, each 0.
    std::vector<int64_t> draws(64, 0);
    random = std::make_unique<platform::ScriptedRandom>(std::move(draws));
    platform::setRandomSource(random.get());
    testdata::addCategory({ .id = "top100", .nameRus = "Топ 100", .nameEng = "Top 100", .isSelected = true });
}

StudyTest::~StudyTest()
{
    // Runs before the members are destroyed, so no global keeps pointing at the random source, the
    // notification double or the analytics double once they are gone.
    platform::setRandomSource(nullptr);
    platform::setLocalNotifications(nullptr);
    platform::setAnalyticsClient(nullptr);
    rx::schedulers::setBackground(nullptr);
    SQLiteBase::shared().close();
}

Word StudyTest::addWord(const std::string& text, const std::string& translation, int64_t qRec, int64_t qRep)
{
    // Only the Russian translation is filled in, and the word always goes into top100.
    return testdata::addWord({ .text = text, .rus = translation, .queueRecognition = qRec, .queueReproduction = qRep }, { "top100" });
}

int64_t StudyTest::count(const std::string& sql) { return DataRepository::queryCount(sql); }

std::optional<Word> StudyTest::word(int64_t id) { return SQLTable::findByKey<Word>(id); }

void StudyTest::setSetting(const std::string& key, const std::string& value) { prefs.standard().setString(key, value); }

std::vector<std::string> StudyTest::eventNames() const
{
    std::vector<std::string> names;
    for (const auto& event : analytics.events())
        names.push_back(event.name);
    return names;
}
