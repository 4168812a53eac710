/*
 * Builds the per-test environment. FixtureBundle writes a temporary bundle of localized strings, a
 * language-code map, an options plist and an info plist. CoreFixture points the process-wide hooks
 * at that bundle, at fresh in-memory preference stores and at its recording fakes. The constructor
 * installs every hook and the destructor removes them all, so fakes owned by one fixture are never
 * reached after it is gone.
 */
#include "tests/core/CoreFixture.h"

#include "core/BaseService.h"
#include "platform/base/AppFolders.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/RemoteConfigClient.h"
#include "platform/services/SystemActions.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace coretest {

namespace {

// English is the fullest table. Plural entries carry one and other forms, and some numbered
// "_count" entries are inconsistent: a leading plus, a zero, gap lacking index 1, a trailing blank
// and a negative count.
const char* kEnglish = R"({
  "common_cancel": "Cancel",
  "only_in_english": "English only",
  "n_words": { "one": "%d word", "other": "%d words" },
  "state_words_will_show_up_days": { "one": "in %d day", "other": "in %d days" },
  "state_words_will_show_up_hours": { "one": "in %d hour", "other": "in %d hours" },
  "state_words_will_show_up_minutes": { "one": "in %d minute", "other": "in %d minutes" },
  "state_words_will_show_up_seconds": { "one": "in %d second", "other": "in %d seconds" },
  "stats_ampm_count": "2", "stats_ampm_0": "AM", "stats_ampm_1": "PM",
  "plus_count": "+3", "plus_0": "a", "plus_1": "b", "plus_2": "c",
  "none_count": "0",
  "gap_count": "3", "gap_0": "x", "gap_2": "z",
  "bad_count": "3 ",
  "negative_count": "-1"
})";

// The Russian table has four plural forms, while the German one keeps only one and other. Neither
// has only_in_english.
const char* kRussian = R"({
  "common_cancel": "Отмена",
  "n_words": { "one": "%d слово", "few": "%d слова", "many": "%d слов", "other": "%d слова" }
})";

const char* kGerman = R"({
  "common_cancel": "Abbrechen",
  "n_words": { "one": "%d Wort", "other": "%d Wörter" }
})";

// Maps two-letter language codes to three-letter ones; a language missing here, such as pt, gets
// no code.
const char* kIsoMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>de</key><string>deu</string>
	<key>en</key><string>eng</string>
	<key>fr</key><string>fra</string>
	<key>ru</key><string>rus</string>
	<key>tr</key><string>tur</string>
	<key>zh</key><string>zho</string>
</dict>
</plist>
)";

const char* kOptions = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>PROJECT_ID</key><string>lexafy-test</string></dict></plist>
)";

// This short version is the one the services send as x-app-version.
const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>3.4.5</string>
</dict></plist>
)";

int g_counter = 0;

} // namespace

FixtureBundle::FixtureBundle()
{
    // Process id plus a running counter keeps bundles apart across parallel test processes and
    // successive fixtures in one process.
    m_path = fs::temp_directory_path() / ("lexafy-core-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++));
    fs::create_directories(m_path);
    write("strings/en.lproj/Localizable.json", kEnglish);
    write("strings/ru.lproj/Localizable.json", kRussian);
    write("strings/de.lproj/Localizable.json", kGerman);
    write("iso639map.plist", kIsoMap);
    write("GoogleService-Info_de_ru.plist", kOptions);
    write("Info.plist", kInfo);
}

FixtureBundle::~FixtureBundle()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing if removal fails.
    fs::remove_all(m_path, error);
}

void FixtureBundle::write(const std::string& relativePath, const std::string& content) const
{
    const fs::path file = m_path / relativePath;
    // Parent directories are created first, so nested paths such as strings/en.lproj/ can be
    // written directly.
    fs::create_directories(file.parent_path());
    // Binary mode writes the content byte for byte, including the UTF-8 Cyrillic and umlaut text.
    std::ofstream(file, std::ios::binary) << content;
}

void FixtureBundle::remove(const std::string& relativePath) const
{
    std::error_code error;
    // A missing file is ignored because the error is swallowed.
    fs::remove(m_path / relativePath, error);
}

CoreFixture::CoreFixture(rx::TestScheduler::Background background)
    : scheduler(background)
    , m_standard(std::make_shared<platform::PreferenceStore>())
    , m_secrets(std::make_shared<platform::PreferenceStore>())
{
    // App data lives inside the bundle directory, so FixtureBundle's destructor removes it along
    // with the rest.
    platform::AppFolders::configure(bundle.path() / "data");
    platform::PreferenceStore::setStandard(m_standard);
    platform::PreferenceStore::setSecrets(m_secrets);
    Localization::setBundleDirectory(bundle.path().string());
    // The fakes are registered by address. They are members, so they stay valid until the
    // destructor below unregisters them.
    platform::setAnalyticsClient(&analytics);
    platform::setRemoteConfigClient(&remoteClient);
    platform::setSystemActions(&actions);
}

CoreFixture::~CoreFixture()
{
    // Hooks are cleared in reverse order of installation, before the members they point to are
    // destroyed.
    platform::setSystemActions(nullptr);
    platform::setRemoteConfigClient(nullptr);
    platform::setAnalyticsClient(nullptr);
    Localization::setBundleDirectory("");
    platform::PreferenceStore::setStandard(nullptr);
    platform::PreferenceStore::setSecrets(nullptr);
    // Tests that set an API base leave it behind, so it is cleared here for the next fixture.
    BaseService::setApiBase("");
}

} // namespace coretest
