/*
 * Sets up the fixture every settings test shares. It binds the test clock's loop to the current
 * thread, opens an in-memory database, and starts both stores with the interface language "en".
 * The destructor closes the shared database, and the row helpers read and write the settings table
 * through SettingsRepository.
 */
#include "SettingsFixture.h"

#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "tests/support/fixtures/TestData.h"

SettingsTest::SettingsTest()
{
    time.loop().bindToCurrentThread();
    testdata::openMemoryDatabase();
    store().setString("ui_language", "en");
    SettingsRepository::shared().save("ui_language", std::string("en"));
}

SettingsTest::~SettingsTest()
{
    SQLiteBase::shared().close();
}

std::optional<std::optional<std::string>> SettingsTest::row(const std::string& name) const
{
    return SettingsRepository::shared().findValue(name);
}

std::string SettingsTest::rowText(const std::string& name) const
{
    auto value = row(name);
    if (!value)
        return "<none>";
    return value->value_or("<NULL>");
}

void SettingsTest::setRow(const std::string& name, const std::optional<std::string>& value)
{
    SettingsRepository::shared().save(name, value);
}

int64_t SettingsTest::rowCount() const
{
    // The method returns -1 when the count query yields no row or no integer column n.
    auto rows = SQLiteBase::shared().query("SELECT COUNT(*) AS n FROM settings");
    if (rows.empty())
        return -1;
    auto it = rows.front().find("n");
    if (it == rows.front().end() || !std::holds_alternative<int64_t>(it->second))
        return -1;
    return std::get<int64_t>(it->second);
}
