// A refused or failed restore as the learner reads it: a sentence of the interface texts in the
// interface language, whatever the file's fault; the technical account goes to the log.

#include "ShellFixture.h"

#include "core/Localization.h"
#include "persistence/DatabaseManager.h"
#include "persistence/SQLiteBase.h"
#include "persistence/Schema.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/DeviceProfile.h"
#include "platform/kit/NavigationController.h"
#include "platform/services/RecordingFilePicker.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/TextFormat.h"
#include "shell/MainViewController.h"
#include "shell/MenuViewController.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform::kit;
namespace fs = std::filesystem;

namespace {

// Reads every byte of the file in binary mode, so the bytes come back exactly as written with no
// newline translation.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes of a database that `build` makes.
std::string databaseBytes(const fs::path& folder, const std::function<void(SQLiteBase&)>& build)
{
    // Removes any file left from an earlier build, so `open` starts a new database rather than
    // adding to an old one.
    const fs::path file = folder / "made.db";
    fs::remove(file);
    {
        // The database lives only in this block, so `close` has run and every write is in the file
        // before its bytes are read.
        SQLiteBase db;
        db.open(file.string());
        build(db);
        db.close();
    }
    auto bytes = readBytes(file);
    // Removes the made file so the scratch folder holds only what the test writes there, and the
    // next build starts from nothing.
    fs::remove(file);
    return bytes;
}

// The plain texts of the interface language's table.
std::vector<std::string> interfaceTexts(const std::string& language)
{
    // The table is the Localizable.json of the language's .lproj folder under the bundle root,
    // parsed as one JSON object.
    std::ifstream in(platform::Bundle::main().root() / "strings" / (language + ".lproj") / "Localizable.json");
    const auto table = nlohmann::json::parse(in);
    std::vector<std::string> texts;
    // Keeps only string values and drops their keys: the test needs just the set of sentences a
    // message may be made from.
    for (const auto& [key, value] : table.items())
        if (value.is_string())
            texts.push_back(value.get<std::string>());
    return texts;
}

// Each test starts on the menu tab of a main screen in a phone window, with a recording file
// picker that answers the restore's request for a file.
class RestoreFailureTexts : public ShellTest {
protected:
    RestoreFailureTexts()
    {
        // The picker must be installed before the menu asks for a file, or `answerDocument` has no
        // pending request to answer.
        platform::setFilePicker(&picker);
        // The base fixture reset the shared manager, so a new one is made here before the main
        // screen is built.
        DatabaseManager::shared() = std::make_unique<DatabaseManager>();
        main = &showMainScreen(window);
        main->switchToTab(MainViewController::kMenuTab);
        // Running until idle lets the tab switch finish, so `menuViewController` is ready when
        // `restore` calls it.
        time.runUntilIdle();
    }
    // Two seconds on each side of the tap let a late alert appear and then its dismissal finish;
    // the global picker pointer is cleared before the `picker` member it points to is destroyed.
    ~RestoreFailureTexts() override
    {
        time.advanceSeconds(2);
        if (auto* shown = alert())
            shown->tapAction(0);
        time.advanceSeconds(2);
        platform::setFilePicker(nullptr);
    }

    // Null when nothing is presented or when the presented screen is not an alert.
    AlertController* alert() const { return dynamic_cast<AlertController*>(main->navigationController()->presentedViewController()); }

    // Restores the backup file holding `bytes` through the menu; the message of the alert shown.
    std::string restore(const std::string& bytes)
    {
        // The temporary stream writes and closes within this statement, so the file is complete
        // before the picker hands over its path.
        const fs::path file = root / "Documents" / "chosen.backup";
        std::ofstream(file, std::ios::binary) << bytes;
        main->menuViewController->onRestoreFromFile();
        picker.answerDocument({ platform::PickOutcome::Picked, file.string(), {} });
        // One second of virtual time lets the restore run and its alert appear.
        time.advanceSeconds(1);
        auto* shown = alert();
        // An empty message when no alert appeared, which no expected sentence equals, so the case
        // fails.
        if (!shown)
            return {};
        const std::string message = shown->message();
        // Tapping the first action and waiting dismisses the alert, so the next case starts with
        // nothing presented.
        shown->tapAction(0);
        time.advanceSeconds(1);
        return message;
    }

    platform::RecordingFilePicker picker;
    Window window { *DeviceProfile::named("phone") };
    MainViewController* main = nullptr;
};

} // namespace

TEST_F(RestoreFailureTexts, EveryRefusedRestoreIsToldInTheInterfaceLanguage)
{
    const fs::path scratch = root / "Documents";
    // A database with the current schema: the base that the damaged and incomplete cases are cut
    // from.
    const std::string current = databaseBytes(scratch, [](SQLiteBase& db) { Schema::create(db); });
    std::string damaged = current;
    // Overwrites bytes 8192 to 12287 with one fixed byte, stopping at the end of a shorter file; a
    // 10000-byte file has its last 1808 bytes changed.
    for (size_t i = 4096 * 2; i < 4096 * 3 && i < damaged.size(); ++i)
        damaged[i] = '\x5a';
    struct Case {
        const char* name;
        std::string bytes;
        const char* key;
    };
    // Each case pairs the bytes of a chosen file with the key of the text the alert must give for
    // it.
    const Case cases[] = {
        // Refusals about the chosen file itself name it.
        { "not a database", std::string(4096, 'x'), "restore_error_not_database_file" },
        { "incomplete", current.substr(0, current.size() / 2), "restore_error_incomplete_file" },
        { "damaged page", damaged, restore_text::kDamaged },
        { "table of another program",
            databaseBytes(scratch, [](SQLiteBase& db) {
                // The current schema plus one table it does not have, which the case expects to be
                // refused as another program's.
                Schema::create(db);
                db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
            }),
            restore_text::kForeign },
        { "newer version",
            databaseBytes(scratch, [](SQLiteBase& db) {
                Schema::create(db);
                db.execute("PRAGMA user_version=200");
            }),
            restore_text::kNewer },
        { "upgrade fails",
            databaseBytes(scratch, [](SQLiteBase& db) {
                // Tables with the core names but only an id column, at user_version 100, which the
                // case expects to fail while being upgraded.
                for (const auto& table : Schema::coreTables())
                    db.execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)");
                db.execute("PRAGMA user_version=100");
            }),
            restore_text::kUpgradeFailed },
    };
    SettingsDI::settingsDefaults().setUiLanguage(UiLanguage::RU);
    const auto texts = interfaceTexts("ru");
    // The live database file before any restore; each case checks it is byte for byte the same
    // afterwards, so a refused restore never touches it.
    const std::string before = readBytes(root / "Support" / DatabaseManager::kFileName);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture per case, so the log check below sees only this case's lines.
        platform::LogCapture log;
        const std::string message = restore(c.bytes);
        // Puts the chosen file's name in place of the first `%@`; a text without one is returned
        // unchanged.
        const auto named = [](std::string text) {
            if (auto at = text.find("%@"); at != std::string::npos)
                text.replace(at, 2, "chosen.backup");
            return text;
        };
        // The whole message is the failure sentence framing the case's own text, both from the
        // table of the language chosen above.
        EXPECT_EQ(message, settings_ui::formatWithTexts(localized("settings_restore_failed"), { named(localized(c.key)) }));
        // A sentence of the Russian table and nothing else: no English words, no SQLite words.
        bool fromTable = false;
        // Plugs every sentence of the table into the same frame; `fromTable` stays false when the
        // message holds any words that are not one of them.
        for (const auto& text : texts)
            fromTable = fromTable || message == settings_ui::formatWithTexts(localized("settings_restore_failed"), { named(text) });
        EXPECT_TRUE(fromTable) << message;
        // The technical account is in the log.
        EXPECT_FALSE(log.lines().empty());
        EXPECT_TRUE(readBytes(root / "Support" / DatabaseManager::kFileName) == before);
    }
}
