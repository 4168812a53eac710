/*
 * Builds what every word test shares: a fresh in-memory database, English UI and Russian
 * native-language prefs, and a recording analytics client. It also provides helpers that seed
 * categories and words and read back counts, loaded words and logged event names. The destructor
 * drains the scheduler before detaching analytics and closing the database, so queued work still
 * sees both.
 */
#include "WordsFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/services/AnalyticsClient.h"
#include "tests/support/fixtures/TestData.h"

WordsTest::WordsTest()
    : settings(&SettingsRepository::shared())
{
    testdata::openMemoryDatabase();
    prefs.standard().setString("ui_language", "en");
    prefs.standard().setString("native_language", "RUS");
    platform::setAnalyticsClient(&analytics);
}

WordsTest::~WordsTest()
{
    scheduler.runUntilIdle();
    platform::setAnalyticsClient(nullptr);
    SQLiteBase::shared().close();
}

Category WordsTest::addCategory(const std::string& id, const std::string& name, bool selected, bool custom)
{
    // The name given is stored as nameRus.
    return testdata::addCategory({ .id = id, .nameRus = name, .isSelected = selected, .isCustom = custom });
}

Word WordsTest::addWord(const std::string& text, const std::vector<std::string>& categories, const std::string& rus)
{
    return testdata::addWord({ .text = text, .rus = rus }, categories);
}

std::optional<Word> WordsTest::loadWord(int64_t id)
{
    std::optional<Word> found;
    // Errors are swallowed, so a word that is missing or fails to load comes back as nullopt once
    // the scheduler has drained.
    auto subscription = repository.getWord(id).subscribe([&](const Word& w) { found = w; }, [](const rx::Error&) { });
    scheduler.runUntilIdle();
    return found;
}

int64_t WordsTest::count(const std::string& sql)
{
    auto rows = SQLiteBase::shared().query(sql);
    // Returns -1 when there is no row, the row is empty or its value is not an integer; COUNT(*)
    // on an empty table still gives 0.
    if (rows.empty() || rows.front().empty())
        return -1;
    // Reads the row's first entry, which is its only one for the single-column COUNT queries the
    // tests use.
    const auto& value = rows.front().begin()->second;
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : -1;
}

std::vector<std::string> WordsTest::events() const
{
    std::vector<std::string> names;
    for (const auto& e : analytics.events())
        names.push_back(e.name);
    return names;
}

AutocompleteItem WordsTest::item(const std::string& word, std::vector<std::string> translations, int64_t pos)
{
    // The second field is the word in square brackets and the last is one ("dict", URL) pair; tlts
    // starts empty and gets one entry per translation, all sharing pos.
    AutocompleteItem result { word, "[" + word + "]", {}, { { "dict", "https://dict.example/" + word } } };
    for (auto& t : translations)
        result.tlts.push_back({ t, pos, {} });
    return result;
}
