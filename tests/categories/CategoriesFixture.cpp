#include "CategoriesFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "persistence/repository/SettingsRepository.h"
#include "platform/kit/Application.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/AnalyticsClient.h"

CategoriesTest::CategoriesTest(bool russianOnly)
{
    platform::kit::Application::ensure();
    time.loop().bindToCurrentThread();
    auto& db = SQLiteBase::shared();
    db.close();
    EXPECT_TRUE(db.open(":memory:"));
    EXPECT_TRUE(Schema::create(db));
    prefs.standard().setString("ui_language", "en");
    SettingsRepository::shared().save("ui_language", std::string("en"));
    auto name = [&](const std::string& text) { return russianOnly ? std::string("NULL") : "'" + text + "'"; };
    execute("INSERT INTO category (id, is_custom, is_selected, name_rus, name_eng) VALUES "
            "('custom', 0, 1, 'Мои слова', " + name("My words") + "), "
            "('top100', 0, 1, 'Топ 100', " + name("Top 100") + "), "
            "('animals_basic', 0, 0, 'Животные', " + name("Animals") + "), "
            "('empty_one', 0, 0, 'Пусто', " + name("Empty") + ")");
    if (!russianOnly)
        execute("INSERT INTO category (id, is_custom, is_selected, name_eng) VALUES ('eng_only', 0, 0, 'Only English')");
    execute("INSERT INTO word (id, word, rus, eng) VALUES (1, 'Haus', 'дом', 'house'), (2, 'Hund', 'собака', 'dog'), "
            "(3, 'Katze', 'кошка', 'cat')");
    execute("INSERT INTO word_category (word_id, category_id) VALUES (1, 'top100'), (2, 'top100'), (3, 'animals_basic'), "
            "(1, 'eng_only')");
    rx::schedulers::setBackground(rx::schedulers::immediate());
    platform::setAnalyticsClient(&analytics);
    settings.emplace(&SettingsRepository::shared());
    repository.emplace(*settings);
}

CategoriesTest::~CategoriesTest()
{
    time.runUntilIdle();
    platform::setAnalyticsClient(nullptr);
    rx::schedulers::setBackground(nullptr);
    SQLiteBase::shared().close();
}

void CategoriesTest::execute(const std::string& sql) { EXPECT_GE(SQLiteBase::shared().execute(sql), 0) << sql; }

int64_t CategoriesTest::count(const std::string& sql) const { return DataRepository::queryCount(sql); }

std::string CategoriesTest::rowText(const std::string& name) const
{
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
    for (const auto& row : SQLiteBase::shared().query("SELECT id FROM category WHERE is_selected = 1 ORDER BY id"))
        ids.push_back(std::get<std::string>(row.at("id")));
    return ids;
}
