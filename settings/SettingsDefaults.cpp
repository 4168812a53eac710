/*
 * Reads and writes each learner setting through the preference store and the settings table, which
 * SqlBasedDefaults provides. Each getter turns the stored text or value back into a typed value
 * with its default. reloadFromSettingsTable walks SettingsKeys::kAll inside one database
 * transaction. For each key, reloadKeys chooses a rule by its Kind, and keep writes the result to
 * whichever place differs. The interface-language subject is created lazily under a mutex, and
 * emitUiLanguage delivers values on the main loop.
 */
#include "settings/SettingsDefaults.h"

#include "persistence/SQLiteBase.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "settings/SettingsKeys.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace K = SettingsKeys;

namespace {

std::string text(std::string_view value)
{
    return std::string(value);
}

// A whole number of sign and ASCII digits that fits 64 bits; nothing for anything else ("none",
// letters, a fraction, a number too large).
std::optional<int64_t> wholeNumber(std::string_view value)
{
    return platform::text::parseInteger(value);
}

// The whole text as a finite single-precision number; a text that is empty or starts with a blank,
// "nan", "inf" and numbers beyond the float range read as nothing.
std::optional<float> finiteFloat(std::string_view value)
{
    if (value.empty() || std::isspace(static_cast<unsigned char>(value.front())))
        return std::nullopt;
    auto number = platform::text::parseDouble(value);
    if (!number)
        return std::nullopt;
    const float single = static_cast<float>(*number);
    if (!std::isfinite(*number) || !std::isfinite(single))
        return std::nullopt;
    return single;
}

// Chooses how reloadKeys turns a table row into a value. TableOnlyText takes the row or an empty
// text. Text takes the row verbatim or the getter's view. Bool, Interval and Speed parse the row
// and fall back to the current getter.
enum class Kind { Text, TableOnlyText, Bool, Interval, Speed };

// Any key not listed here counts as Text. A new non-text key added to kAll must be added here too,
// or it is reloaded as a plain text.
Kind kindOf(std::string_view key)
{
    if (key == K::capabilityRegions || key == K::capabilityPronunciationVariants || key == K::region)
        return Kind::TableOnlyText;
    if (key == K::showTranscription || key == K::showKanji || key == K::invertedSwipes || key == K::notificationsEnabled
        || key == K::notificationsSleepModeEnabled || key == K::autoTts)
        return Kind::Bool;
    if (key == K::reviewIntervalCompletelyLearnedDays)
        return Kind::Interval;
    if (key == K::ttsSpeed)
        return Kind::Speed;
    return Kind::Text;
}

// The Bool settings' defaults.
bool boolDefault(std::string_view key)
{
    // True for every Bool key except invertedSwipes and autoTts. This must agree with the defaults
    // that the matching getters pass to getBool, or a reload without a row would store a different
    // value than the getter shows.
    return !(key == K::invertedSwipes || key == K::autoTts);
}

} // namespace

SettingsDefaults::SettingsDefaults(SettingsTable* table)
    : SqlBasedDefaults(table)
{
}

std::string SettingsDefaults::stringValue(std::string_view key, const char* fallback) const
{
    // The fallback is passed to getString and also applied to an empty optional, so a missing key
    // and a key of another type both end in the same text.
    return getString(key, std::string(fallback)).value_or(fallback);
}

NightMode SettingsDefaults::nightMode() const
{
    return nightModeFromRawValue(stringValue(K::nightMode, "auto")).value_or(NightMode::Auto);
}

void SettingsDefaults::setNightMode(NightMode mode) const
{
    setString(K::nightMode, rawValue(mode));
}

UiLanguage SettingsDefaults::uiLanguage() const
{
    // Both a missing key and a text that names no language are left to uiLanguageOrSystem to
    // resolve.
    return uiLanguageOrSystem(getString(K::uiLanguage, std::string()));
}

// Not const because emitUiLanguage creates the subject under the mutex when it is first needed.
void SettingsDefaults::setUiLanguage(UiLanguage language)
{
    setString(K::uiLanguage, rawValue(language));
    emitUiLanguage(language);
}

NativeLanguage SettingsDefaults::nativeLanguage() const
{
    return nativeLanguageFromRawValue(stringValue(K::nativeLanguage, "")).value_or(NativeLanguage::None);
}

void SettingsDefaults::setNativeLanguage(std::optional<NativeLanguage> language) const
{
    if (!language) {
        // Both places are cleared: the key leaves the preference store and the table row becomes
        // NULL, which nativeLanguage() reads as None.
        removeKey(K::nativeLanguage);
        settingsRepository().save(text(K::nativeLanguage), std::nullopt);
        return;
    }
    setString(K::nativeLanguage, rawValue(*language));
}

std::optional<Region> SettingsDefaults::region() const
{
    // The capability regions are a comma-joined list, and the stored region must equal one part
    // exactly. With "us,gb" and a stored "gb", the second part matches and
    // regionFromRawValue("gb") is returned. A stored "fr" matches nothing and gives nullopt.
    const std::string regions = stringValue(K::capabilityRegions, "");
    if (regions.empty())
        return std::nullopt;
    const std::string stored = stringValue(K::region, "");
    size_t begin = 0;
    while (begin <= regions.size()) {
        size_t comma = regions.find(',', begin);
        if (comma == std::string::npos)
            comma = regions.size();
        if (std::string_view(regions).substr(begin, comma - begin) == stored)
            return regionFromRawValue(stored);
        begin = comma + 1;
    }
    return std::nullopt;
}

void SettingsDefaults::setRegion(Region region) const
{
    setString(K::region, rawValue(region));
}

bool SettingsDefaults::hasRegions() const
{
    // Any value already in the store, even an empty one, answers without going to the table.
    if (auto stored = getString(K::capabilityRegions))
        return !stored->empty();
    // The outer optional is empty when there is no row, and the inner one is empty when the row is
    // NULL. Both cases give an empty text.
    auto row = settingsRepository().findValue(text(K::capabilityRegions));
    const std::string regions = row && *row ? **row : std::string();
    // The empty text is stored as well, so the next call finds the key in the store and does not
    // query the table again.
    setString(K::capabilityRegions, regions);
    return !regions.empty();
}

ExerciseLangOption SettingsDefaults::wordsKeyboardInput() const
{
    return exerciseLangOptionFromRawValue(stringValue(K::wordsKeyboardInput, "foreign")).value_or(ExerciseLangOption::Foreign);
}

void SettingsDefaults::setWordsKeyboardInput(ExerciseLangOption option) const
{
    setString(K::wordsKeyboardInput, rawValue(option));
}

ExerciseLangOption SettingsDefaults::guessingGame() const
{
    return exerciseLangOptionFromRawValue(stringValue(K::guessingGame, "foreign")).value_or(ExerciseLangOption::Foreign);
}

void SettingsDefaults::setGuessingGame(ExerciseLangOption option) const
{
    setString(K::guessingGame, rawValue(option));
}

NewWordsCardMode SettingsDefaults::newWordsCardMode() const
{
    // The defaults for a missing or unknown text are decided by CardModeSettings, not here.
    return CardModeSettings::newWordsCardMode(getString(K::newWordsCardMode));
}

void SettingsDefaults::setNewWordsCardMode(NewWordsCardMode mode) const
{
    setString(K::newWordsCardMode, rawValue(mode));
}

LearningWordCardMode SettingsDefaults::learningWordCardMode() const
{
    return CardModeSettings::learningCardMode(getString(K::learningWordCardMode));
}

void SettingsDefaults::setLearningWordCardMode(LearningWordCardMode mode) const
{
    setString(K::learningWordCardMode, rawValue(mode));
}

LearningWordCardMode SettingsDefaults::reviewWordCardMode() const
{
    return CardModeSettings::reviewCardMode(getString(K::reviewWordCardMode));
}

void SettingsDefaults::setReviewWordCardMode(LearningWordCardMode mode) const
{
    setString(K::reviewWordCardMode, rawValue(mode));
}

int64_t SettingsDefaults::reviewIntervalCompletelyLearnedDays() const
{
    return getInt64(K::reviewIntervalCompletelyLearnedDays, kDefaultReviewIntervalCompletelyLearnedDays);
}

void SettingsDefaults::setReviewIntervalCompletelyLearnedDays(int64_t days) const
{
    setInt64(K::reviewIntervalCompletelyLearnedDays, days);
}

bool SettingsDefaults::showTranscription() const { return getBool(K::showTranscription, true); }
void SettingsDefaults::setShowTranscription(bool show) const { setBool(K::showTranscription, show); }
bool SettingsDefaults::showKanji() const { return getBool(K::showKanji, true); }
void SettingsDefaults::setShowKanji(bool show) const { setBool(K::showKanji, show); }

ShowKanaAlongWithKanji SettingsDefaults::showKanaAlongWithKanji() const
{
    return showKanaAlongWithKanjiFromRawValue(stringValue(K::showKanaAlongWithKanji, "show")).value_or(ShowKanaAlongWithKanji::Show);
}

void SettingsDefaults::setShowKanaAlongWithKanji(ShowKanaAlongWithKanji value) const
{
    setString(K::showKanaAlongWithKanji, rawValue(value));
}

PictureDisplayStrategy SettingsDefaults::pictureDisplayStrategy() const
{
    return CardModeSettings::pictureDisplayStrategy(getString(K::pictureDisplayStrategy)).value_or(PictureDisplayStrategy::ShowWithTranslation);
}

void SettingsDefaults::setPictureDisplayStrategy(PictureDisplayStrategy strategy) const
{
    setString(K::pictureDisplayStrategy, rawValue(strategy));
}

std::optional<int64_t> SettingsDefaults::dailyGoal() const
{
    // A missing key falls back to "none", and "none" fails to parse as a whole number, so the
    // result is nullopt. A stored "25" gives 25.
    return wholeNumber(stringValue(K::dailyGoal, "none"));
}

void SettingsDefaults::setDailyGoal(std::optional<int64_t> goal) const
{
    // Writes "none" for no goal, which dailyGoal reads back as nullopt.
    setString(K::dailyGoal, goal ? std::to_string(*goal) : std::string("none"));
}

ReviewWordsFromCategoriesValue SettingsDefaults::reviewWordsFromCategories() const
{
    return reviewWordsFromCategoriesValueFromRawValue(stringValue(K::reviewWordsFromCategories, "selected"))
        .value_or(ReviewWordsFromCategoriesValue::Selected);
}

void SettingsDefaults::setReviewWordsFromCategories(ReviewWordsFromCategoriesValue value) const
{
    setString(K::reviewWordsFromCategories, rawValue(value));
}

bool SettingsDefaults::invertedSwipes() const { return getBool(K::invertedSwipes, false); }
void SettingsDefaults::setInvertedSwipes(bool inverted) const { setBool(K::invertedSwipes, inverted); }
bool SettingsDefaults::notificationsEnabled() const { return getBool(K::notificationsEnabled, true); }
void SettingsDefaults::setNotificationsEnabled(bool enabled) const { setBool(K::notificationsEnabled, enabled); }

NotificationsSleepMode SettingsDefaults::notificationsSleepMode() const
{
    // Each of the three parts falls back on its own, so a stored start with a missing end gives
    // the stored start and the default end.
    return NotificationsSleepMode(getBool(K::notificationsSleepModeEnabled, true),
        stringValue(K::notificationsSleepModeStart, NotificationsSleepMode::kDefaultStart),
        stringValue(K::notificationsSleepModeEnd, NotificationsSleepMode::kDefaultEnd));
}

void SettingsDefaults::setNotificationsSleepMode(const NotificationsSleepMode& mode) const
{
    setBool(K::notificationsSleepModeEnabled, mode.enabled);
    setString(K::notificationsSleepModeStart, mode.start);
    setString(K::notificationsSleepModeEnd, mode.end);
}

NotificationsThrottle SettingsDefaults::notificationsThrottle() const
{
    return notificationsThrottleFromRawValue(stringValue(K::notificationsThrottle, "120")).value_or(NotificationsThrottle::Val120);
}

void SettingsDefaults::setNotificationsThrottle(NotificationsThrottle throttle) const
{
    setString(K::notificationsThrottle, rawValue(throttle));
}

bool SettingsDefaults::autoTts() const { return getBool(K::autoTts, false); }
void SettingsDefaults::setAutoTts(bool enabled) const { setBool(K::autoTts, enabled); }
float SettingsDefaults::ttsSpeed() const { return getFloat(K::ttsSpeed, kDefaultSpeechRate); }
void SettingsDefaults::setTtsSpeed(float speed) const { setFloat(K::ttsSpeed, speed); }

BackupReminderPeriod SettingsDefaults::backupReminderPeriod() const
{
    return backupReminderPeriodFromRawValue(stringValue(K::backupReminderPeriod, "weekly")).value_or(BackupReminderPeriod::Weekly);
}

void SettingsDefaults::setBackupReminderPeriod(BackupReminderPeriod period) const
{
    setString(K::backupReminderPeriod, rawValue(period));
}

rx::BehaviorSubject<UiLanguage>& SettingsDefaults::uiLanguageSubject()
{
    // The mutex lets two threads call this at the same time without creating two subjects. The
    // subject starts with the language stored at its first use.
    std::lock_guard lock(m_subjectMutex);
    if (!m_uiLanguageSubject)
        m_uiLanguageSubject.emplace(uiLanguage());
    return *m_uiLanguageSubject;
}

void SettingsDefaults::emitUiLanguage(UiLanguage language)
{
    // Subscribers update menus and screens, so the language reaches them on the main loop; a call
    // made there (the settings screen) emits at once.
    auto subject = uiLanguageSubject(); // copies share the one subject, so the posted task keeps it alive
    auto& loop = platform::RunLoop::main();
    if (loop.isCurrent()) {
        subject.onNext(language);
        return;
    }
    loop.post([subject, language] { subject.onNext(language); });
}

// Gives the table form of a Text key as its getter reads it, so an unknown stored text comes out
// as the default's text. For example, a stored night_mode of "dark" gives "auto", and a missing
// daily goal gives "none". Keys with no branch give an empty text, so every Text key in kAll needs
// a branch here.
std::string SettingsDefaults::currentText(std::string_view key) const
{
    if (key == K::nightMode)
        return text(rawValue(nightMode()));
    if (key == K::uiLanguage)
        return text(rawValue(uiLanguage()));
    // rawValue(NativeLanguage) already returns a std::string, so it needs no text().
    if (key == K::nativeLanguage)
        return rawValue(nativeLanguage());
    if (key == K::wordsKeyboardInput)
        return text(rawValue(wordsKeyboardInput()));
    if (key == K::guessingGame)
        return text(rawValue(guessingGame()));
    if (key == K::newWordsCardMode)
        return text(rawValue(newWordsCardMode()));
    if (key == K::learningWordCardMode)
        return text(rawValue(learningWordCardMode()));
    if (key == K::reviewWordCardMode)
        return text(rawValue(reviewWordCardMode()));
    if (key == K::showKanaAlongWithKanji)
        return text(rawValue(showKanaAlongWithKanji()));
    if (key == K::pictureDisplayStrategy)
        return text(rawValue(pictureDisplayStrategy()));
    if (key == K::dailyGoal) {
        auto goal = dailyGoal();
        return goal ? std::to_string(*goal) : std::string("none");
    }
    if (key == K::reviewWordsFromCategories)
        return text(rawValue(reviewWordsFromCategories()));
    if (key == K::notificationsSleepModeStart)
        return notificationsSleepMode().start;
    if (key == K::notificationsSleepModeEnd)
        return notificationsSleepMode().end;
    if (key == K::notificationsThrottle)
        return text(rawValue(notificationsThrottle()));
    if (key == K::backupReminderPeriod)
        return text(rawValue(backupReminderPeriod()));
    return {};
}

bool SettingsDefaults::reloadFromSettingsTable()
{
    // The rows are written in one transaction: one commit instead of one for each of the keys, and
    // the restored table is settled in one step.
    const auto outcome = SQLiteBase::shared().transaction([this] {
        reloadKeys();
        return TransactionBody::Commit;
    });
    // Only a failure to begin falls back to a second pass. A body that ran but failed to commit is
    // not repeated.
    if (outcome.result == TransactionOutcome::Result::BeginFailed)
        reloadKeys(); // no transaction could be started: every row on its own
    // Emits after both places hold the reloaded values, so a subscriber that reads the settings
    // sees the restored language.
    emitUiLanguage(uiLanguage());
    // A run outside a transaction also counts as success, since its rows were each saved on their
    // own.
    return outcome.committed() || outcome.result == TransactionOutcome::Result::BeginFailed;
}

void SettingsDefaults::reloadKeys()
{
    auto& table = settingsRepository();
    // The keys are walked in kAll order. Each key reads its own row and writes at most one store
    // entry and one row.
    for (auto key : K::kAll) {
        const std::string name = text(key);
        const auto row = table.findValue(name);
        // A missing row and a NULL row both become nullopt here, so both take the fallback of
        // their kind.
        const std::optional<std::string> rowText = row && *row ? *row : std::nullopt;
        switch (kindOf(key)) {
        case Kind::TableOnlyText: {
            // A missing or NULL row gives an empty text in both places, which replaces whatever
            // the preference store held before.
            const std::string value = rowText.value_or("");
            keep(key, value, value, rowText);
            break;
        }
        case Kind::Text: {
            // A row wins verbatim, even a text that names no value. Without a row, currentText
            // writes the getter's view, so an unknown stored text is replaced by the default's
            // text in both places.
            const std::string value = rowText ? *rowText : currentText(key);
            keep(key, value, value, rowText);
            break;
        }
        case Kind::Bool: {
            // Any row other than "0" reads as true, including "1", "true" and an empty text. The
            // table then holds "1" or "0".
            const bool value = rowText ? *rowText != "0" : getBool(key, boolDefault(key));
            keep(key, value, value ? "1" : "0", rowText);
            break;
        }
        case Kind::Interval: {
            // A row that is not a whole number falls back to the current value. For example, a row
            // of "abc" with a stored 30 gives 30, and the row is rewritten as "30".
            const int64_t value = (rowText ? wholeNumber(*rowText) : std::nullopt).value_or(reviewIntervalCompletelyLearnedDays());
            keep(key, value, std::to_string(value), rowText);
            break;
        }
        case Kind::Speed: {
            // A row that does not parse as a finite float falls back to ttsSpeed(). The table then
            // receives shortestText of that float.
            const float value = (rowText ? finiteFloat(*rowText) : std::nullopt).value_or(ttsSpeed());
            keep(key, value, platform::text::shortestText(value), rowText);
            break;
        }
        }
    }
}

void SettingsDefaults::keep(std::string_view key, const platform::PreferenceValue& value, const std::string& tableText,
                            const std::optional<std::string>& rowText)
{
    // Each write of the preference store rewrites its file, so a value it already holds is left.
    auto& store = storeFor(key);
    // The value is compared first, so a key that already holds the same value is not written
    // again.
    if (store.object(key) != value)
        store.set(key, value);
    // A NULL or missing row never equals the text, so it is always written. A Bool row of "true"
    // differs from "1" and is rewritten as "1".
    if (rowText != tableText)
        settingsRepository().save(std::string(key), tableText);
}
