/*
 * Provides the shared setup for word tests. ScriptedWordService answers autocomplete, picture and
 * mistake-report calls from reply functions the test assigns, and logs each request in call order.
 * WordsTest owns that service along with the scheduler, scoped preferences, analytics recorder,
 * settings and data repository. A test assigns the reply functions, acts through the repository or
 * the service, and then checks the request logs and the recorded analytics events.
 */
#pragma once

#include "core/AccountDefaults.h"
#include "persistence/Category.h"
#include "persistence/Word.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/WordService.h"
#include "platform/base/PreferenceStore.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "settings/SettingsDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A word service whose replies the test scripts; it answers at once (on the subscribing thread) and
// counts the requests.
class ScriptedWordService : public WordService {
public:
    explicit ScriptedWordService(const BaseDefaults& settings) : WordService(AccountDefaults::shared(), settings) { }

    // These reply scripts are each called with the request's key. If one is left empty,
    // autocomplete yields no items, suggestPictures yields a default-constructed result and
    // reportMistake yields true.
    std::function<std::vector<AutocompleteItem>(const std::string&)> autocompleteReply;
    std::function<SuggestPicturesResult(const std::string&)> picturesReply;
    std::function<bool(const std::map<std::string, std::string>&)> reportReply;
    // Each request is appended before its reply script runs, so it is logged even when the script
    // throws.
    std::vector<std::string> autocompleteRequests;
    std::vector<std::string> pictureRequests;
    std::vector<std::map<std::string, std::string>> reports;

    rx::Single<std::vector<AutocompleteItem>> autocomplete(const std::string& word) override
    {
        autocompleteRequests.push_back(word);
        return rx::Single<std::vector<AutocompleteItem>>::just(autocompleteReply ? autocompleteReply(word) : std::vector<AutocompleteItem> {});
    }
    rx::Single<SuggestPicturesResult> suggestPictures(const std::string&, const std::string&, const std::string& query, int64_t,
                                                     int64_t) override
    {
        // Only the query is logged and passed to the script. The other four arguments are ignored.
        pictureRequests.push_back(query);
        return rx::Single<SuggestPicturesResult>::just(picturesReply ? picturesReply(query) : SuggestPicturesResult {});
    }
    rx::Single<bool> reportMistake(const std::map<std::string, std::string>& parameters) override
    {
        reports.push_back(parameters);
        // With no script assigned, every report succeeds.
        return rx::Single<bool>::just(reportReply ? reportReply(parameters) : true);
    }
};

// Virtual time with background work on the virtual main loop, a fresh in-memory database with
// the current schema, memory-only preferences (Russian native language, English interface texts),
// recorded analytics and a scripted word service.
class WordsTest : public ::testing::Test {
protected:
    WordsTest();
    ~WordsTest() override;

    // The selected and custom flags default to false, so a plain call adds an unselected shipped
    // category.
    Category addCategory(const std::string& id, const std::string& name, bool selected = false, bool custom = false);
    Word addWord(const std::string& text, const std::vector<std::string>& categories, const std::string& rus = "перевод");
    std::optional<Word> loadWord(int64_t id);
    int64_t count(const std::string& sql);
    std::vector<std::string> events() const;
    static AutocompleteItem item(const std::string& word, std::vector<std::string> translations, int64_t pos = 1);

    rx::TestScheduler scheduler;
    platform::ScopedMemoryPreferences prefs;
    platform::RecordingAnalyticsClient analytics;
    SettingsDefaults settings;
    // repository and wordService must stay below settings. Members are built in declaration order,
    // so both receive a settings object that is already constructed. They are also destroyed
    // before it.
    DataRepository repository { settings };
    ScriptedWordService wordService { settings };
};
