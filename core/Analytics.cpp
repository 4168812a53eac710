/*
 * Builds analytics events with their parameters and passes them to the platform analytics client,
 * and sets user properties. The private helpers add a shared "type", "value" or "count" parameter.
 * FirebaseInitializer configures the client once, under a mutex, from an options file in the
 * bundle.
 */
#include "core/Analytics.h"

#include "core/Localization.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/services/AnalyticsClient.h"


using platform::AnalyticsParameters;

namespace {

// Maps the custom flag to the "type" parameter value sent with category and import events.
const char* typeOf(bool isCustom) { return isCustom ? "custom" : "standard"; }

void send(const std::string& name, std::optional<AnalyticsParameters> parameters)
{
    // Events without parameters pass nullopt and not an empty parameter set.
    platform::analyticsClient().logEvent(name, parameters);
}

} // namespace

void Analytics::logEvent(const std::string& name) { send(name, std::nullopt); }

void Analytics::logCategoryEvent(const std::string& suffix, bool isCustom)
{
    // The suffix is appended to "category": "_open" sends "category_open" with type "custom" or
    // "standard".
    send("category" + suffix, AnalyticsParameters { { "type", std::string(typeOf(isCustom)) } });
}

void Analytics::logPushEvent(const std::string& name, const std::string& type)
{
    send(name, AnalyticsParameters { { "type", type } });
}

void Analytics::logImportEvent(const std::string& name, int64_t count, bool isCustom)
{
    // Each import event carries the item count and the category type.
    send(name, AnalyticsParameters { { "count", count }, { "type", std::string(typeOf(isCustom)) } });
}

void Analytics::logValue(const std::string& name, const std::string& value)
{
    send(name, AnalyticsParameters { { "value", value } });
}

void Analytics::logCategoryOpen(bool isCustom) { logCategoryEvent("_open", isCustom); }
void Analytics::logCategoryClear(bool isCustom) { logCategoryEvent("_clear", isCustom); }
void Analytics::logCategoryRemove(bool isCustom) { logCategoryEvent("_remove", isCustom); }

void Analytics::logCategoryImportClicked(bool isCustom)
{
    send("category_import_clicked", AnalyticsParameters { { "type", std::string(typeOf(isCustom)) } });
}

void Analytics::logCategoryResetProgress(bool isCustom)
{
    send("category_reset_progress", AnalyticsParameters { { "type", std::string(typeOf(isCustom)) } });
}

void Analytics::logSettingsChangeAutoTtsEnabled(bool value)
{
    send("settings_change_auto_tts_enabled", AnalyticsParameters { { "value", value } });
}

void Analytics::logSettingsChangeEnableNotifications(bool value)
{
    send("settings_change_enable_notifications", AnalyticsParameters { { "value", value } });
}

void Analytics::logOnboardingChooseRegion(const std::string& value) { logValue("onboarding_choose_region", value); }

void Analytics::logOnboardingChooseDailyGoal(std::optional<int64_t> goal)
{
    // A missing goal is sent as the text "none" under the same parameter name.
    if (goal)
        send("onboarding_choose_daily_goal", AnalyticsParameters { { "goal", *goal } });
    else
        send("onboarding_choose_daily_goal", AnalyticsParameters { { "goal", std::string("none") } });
}

void Analytics::logImportCategoryFileSuccess(int64_t count, bool isCustom) { logImportEvent("import_lexafy_success", count, isCustom); }
void Analytics::logImportCsvSuccess(int64_t count, bool isCustom) { logImportEvent("import_csv_success", count, isCustom); }
void Analytics::logImportApkgSuccess(int64_t count, bool isCustom) { logImportEvent("import_apkg_success", count, isCustom); }
void Analytics::logImportCategoryFileError(int64_t count, bool isCustom) { logImportEvent("import_lexafy_error", count, isCustom); }
void Analytics::logImportCsvError(int64_t count, bool isCustom) { logImportEvent("import_csv_error", count, isCustom); }
void Analytics::logImportApkgError(int64_t count, bool isCustom) { logImportEvent("import_apkg_error", count, isCustom); }

void Analytics::logSettingsChangeTtsSpeed(float value)
{
    // The float is turned into its shortest text form before sending, so it is reported as a text
    // value.
    logValue("settings_change_tts_speed", platform::text::shortestText(value));
}

void Analytics::logSettingsChangeNightMode(const std::string& value) { logValue("settings_change_night_mode", value); }
void Analytics::logSettingsChangeNativeLanguage(const std::string& value) { logValue("settings_change_native_language", value); }
void Analytics::logSettingsChangeRegion(const std::string& value) { logValue("settings_change_region", value); }
void Analytics::logSettingsChangeEnableKeyboardInput(const std::string& value) { logValue("settings_change_enable_keyboard_input", value); }
void Analytics::logSettingsChangeEnableGuessingGame(const std::string& value) { logValue("settings_change_enable_guessing_game", value); }
void Analytics::logSettingsChangeNewWordsCardMode(const std::string& value) { logValue("settings_change_new_words_card_mode", value); }
void Analytics::logSettingsChangeWordLearningCardMode(const std::string& value) { logValue("settings_change_word_learning_card_mode", value); }
void Analytics::logSettingsChangeWordReviewCardMode(const std::string& value) { logValue("settings_change_word_review_card_mode", value); }
void Analytics::logSettingsChangeDailyGoal(const std::string& value) { logValue("settings_change_daily_goal", value); }

void Analytics::logPushShow(const std::string& type) { logPushEvent("push_show", type); }
void Analytics::logPushOpen(const std::string& type) { logPushEvent("push_open", type); }
void Analytics::logPushDismiss(const std::string& type) { logPushEvent("push_dismiss", type); }

void Analytics::logStatsView(int64_t period)
{
    send("stats_view", AnalyticsParameters { { "period", period } });
}

void Analytics::setUserProperty(const std::string& name, const std::string& value)
{
    platform::analyticsClient().setUserProperty(name, value);
}

FirebaseInitializer& FirebaseInitializer::shared()
{
    static FirebaseInitializer* instance = new FirebaseInitializer();
    return *instance;
}

bool FirebaseInitializer::isInited() const
{
    // The lock gives the latest flag, and while a configuration is running the call waits for it.
    std::lock_guard lock(m_mutex);
    return m_inited;
}

void FirebaseInitializer::initialize()
{
    // Held for the whole configuration: a second caller waits until the client is configured.
    std::lock_guard lock(m_mutex);
    // A later call finds the flag set and returns without configuring again.
    if (m_inited)
        return;
    const std::string path = Localization::bundleDirectory() + "/GoogleService-Info_de_ru.plist";
    auto options = platform::readServiceOptions(path);
    if (!options) {
        // A missing or unreadable options file stops the application here.
        platform::fatal("The analytics options file " + path + " is missing or unreadable");
    }
    platform::analyticsClient().configure(*options);
    // The flag is set only after configure has returned, so waiting callers see a configured
    // client.
    m_inited = true;
}
