/*
 * Builds the state every categories test starts from and offers read-back helpers for assertions.
 * The constructor opens an in-memory database and fills it with four categories, plus "eng_only"
 * unless `russianOnly`, three words and their category links. It sets English as the interface
 * language in both the preferences and the settings table, makes background work run at once and
 * installs the recording analytics client. Only then does it build `settings` and `repository`
 * over that state. The destructor drains virtual time before it removes the analytics client and
 * the background scheduler and closes the database.
 */
#include "CategoriesFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/kit/Application.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/AnalyticsClient.h"
#include "tests/support/fixtures/TestData.h"

CategoriesTest::CategoriesTest(bool russianOnly)
{
    platform::kit::Application::ensure();
    time.loop().bindToCurrentThread();
    testdata::openMemoryDatabase();
    prefs.standard().setString("ui_language", "en");
    SettingsRepository::shared().save("ui_language", std::string("en"));
    // Gives every category an empty English name when `russianOnly` is set, and the given text
    // otherwise.
    auto english = [&](const std::string& text) { return russianOnly ? std::nullopt : std::optional<std::string>(text); };
    testdata::addCategories({
        { .id = "custom", .nameRus = "Мои слова", .nameEng = english("My words"), .isSelected = true },
        { .id = "top100", .nameRus = "Топ 100", .nameEng = english("Top 100"), .isSelected = true },
        { .id = "animals_basic", .nameRus = "Животные", .nameEng = english("Animals") },
        { .id = "empty_one", .nameRus = "Пусто", .nameEng = english("Empty") },
    });
    if (!russianOnly)
        testdata::addCategory({ .id = "eng_only", .nameEng = "Only English" });
    testdata::addWords({
        { .text = "Haus", .rus = "дом", .eng = "house", .id = 1 },
        { .text = "Hund", .rus = "собака", .eng = "dog", .id = 2 },
        { .text = "Katze", .rus = "кошка", .eng = "cat", .id = 3 },
    });
    // Links words 1 and 2 to top100 and word 3 to animals_basic, so empty_one keeps no words.
    testdata::addLinks({ { 1, "top100" }, { 2, "top100" }, { 3, "animals_basic" }, { 1, "eng_only" } });
    // Background work now runs synchronously, so a repository call has finished its work before
    // `subscribe` returns.
    rx::schedulers::setBackground(rx::schedulers::immediate());
    platform::setAnalyticsClient(&analytics);
    // `repository` takes `*settings`, so `settings` must be emplaced first; both come after the
    // database and the settings row exist.
    settings.emplace(&SettingsRepository::shared());
    repository.emplace(*settings);
}

CategoriesTest::~CategoriesTest()
{
    // Work still queued on virtual time runs while the analytics client and the background
    // scheduler are still installed.
    time.runUntilIdle();
    platform::setAnalyticsClient(nullptr);
    rx::schedulers::setBackground(nullptr);
    SQLiteBase::shared().close();
}

// A negative result from `execute` fails the check, and the SQL text is printed with the failure.
void CategoriesTest::execute(const std::string& sql) { EXPECT_GE(SQLiteBase::shared().execute(sql), 0) << sql; }

int64_t CategoriesTest::count(const std::string& sql) const { return DataRepository::queryCount(sql); }

std::string CategoriesTest::rowText(const std::string& name) const
{
    // The outer optional is empty when no row has this name, and the inner one is empty when the
    // row's value is NULL.
    auto value = SettingsRepository::shared().findValue(name);
    if (!value)
        return "<none>";
    return value->value_or("<NULL>");
}

std::optional<std::string> CategoriesTest::preference(const std::string& key) { return prefs.standard().getString(key); }

std::vector<std::string> CategoriesTest::eventNames() const
{
    std::vector<std::string> names;
    for (const auto& event : analytics.events())
        names.push_back(event.name);
    return names;
}

std::vector<std::string> CategoriesTest::selectedEventIds() const
{
    std::vector<std::string> ids;
    for (const auto& event : analytics.events()) {
        // Skips events of any other name and events that carry no parameters. `std::get` throws
        // when a "categoryId" value is not a string.
        if (event.name != "category_selected_onboarding" || !event.parameters)
            continue;
        for (const auto& [key, value] : *event.parameters)
            if (key == "categoryId")
                ids.push_back(std::get<std::string>(value));
    }
    return ids;
}

std::vector<std::string> CategoriesTest::selectedIds() const
{
    std::vector<std::string> ids;
    // The ORDER BY makes the result alphabetical, so "custom" comes before "top100" when both are
    // selected.
    for (const auto& row : SQLiteBase::shared().query("SELECT id FROM category WHERE is_selected = 1 ORDER BY id"))
        ids.push_back(std::get<std::string>(row.at("id")));
    return ids;
}
