/*
 * Builds the settings screen's rows from the settings store and the data repository, and turns the
 * learner's choices back into stored settings. attach starts load, which zips three asynchronous
 * reads; applyLoad then refreshes every localised title list, kept index-parallel to the fixed
 * value lists, and hands buildSections' four sections to the view. Row taps come in through
 * onItemClick, which flips switch rows itself and otherwise opens a picker filled by
 * pickerOptions. The on*Changed handlers store the picked value, some also reporting it to
 * Analytics, and only some call load() again, so only those refresh dependent rows at once.
 */
#include "settings/ui/SettingsPresenter.h"

#include "core/Analytics.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "persistence/DailyGoal.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDefaults.h"
#include "settings/ui/TextFormat.h"
#include "ui/ButtonRows.h"
#include "ui/UiUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

using settings_ui::localizedArrayOrEmpty;

namespace {

// The first position of `value` in `values`.
template <class T>
std::optional<size_t> positionOf(const std::vector<T>& values, const T& value)
{
    // Linear scan with operator==. With duplicates it reports the first match, and an absent value
    // gives nullopt rather than an end index.
    auto it = std::find(values.begin(), values.end(), value);
    return it == values.end() ? std::nullopt : std::optional<size_t>(size_t(it - values.begin()));
}

// The title of `current`; where it is not offered or has no title, the title of `fallback`; else
// the empty text. Short title lists and values missing from the list never read out of range.
template <class T>
std::string titleFor(const std::vector<std::string>& titles, const std::vector<T>& values, const T& current,
    std::optional<T> fallback = std::nullopt)
{
    // Tries `current`, then `fallback`. Example: titles {"Light","Dark"} with values {Auto, Off,
    // On} and current On finds index 2. That is past the two titles, so the fallback Auto at index
    // 0 gives "Light".
    for (const std::optional<T>& candidate : { std::optional<T>(current), fallback }) {
        if (!candidate)
            continue;
        if (auto i = positionOf(values, *candidate); i && *i < titles.size())
            return titles[*i];
    }
    return {};
}

// Titles padded to one per value; the current value marked only when it is offered.
template <class T>
PickerOptions<T> pickerOptions(std::vector<std::string> titles, const std::vector<T>& values, const T& current)
{
    // Pads with empty titles or drops extra ones so each value has exactly one title; with 2
    // titles and 3 values, the third value's entry is blank.
    titles.resize(values.size());
    PickerOptions<T> options { std::move(titles), values, std::nullopt };
    // A current value missing from `values` leaves nothing marked, rather than pointing the picker
    // at an index it does not have.
    if (positionOf(values, current))
        options.selected = current;
    return options;
}

std::string lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char
    // may hold as negative numbers.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::shared_ptr<const ListItem> select(const std::string& id, const std::string& titleKey, std::string value, bool enabled = true)
{
    // An empty key skips the lookup and leaves the title empty, as the region row uses.
    return makeItem<SelectAdapterDelegate::Item>(id, titleKey.empty() ? std::string() : localized(titleKey), std::move(value),
        std::nullopt, enabled);
}

std::shared_ptr<const ListItem> toggle(const std::string& id, const std::string& titleKey, bool selected)
{
    return makeItem<SwitchAdapterDelegate::Item>(id, localized(titleKey), selected, std::nullopt, false, true);
}

std::string transcriptionTitleKey()
{
    // With kStudiedLanguage set to "DEU", none of the three branches match and the generic
    // transcription key is returned.
    std::string studied = SettingsPresenter::kStudiedLanguage;
    if (studied == "KOR")
        return "settings_show_romanization";
    if (studied == "ZHO")
        return "settings_show_pinyin";
    if (studied == "JPN")
        return "settings_show_romaji";
    return "settings_show_transcription";
}

} // namespace

// Only references are kept: both objects must outlive the presenter and any stream it starts.
SettingsPresenter::SettingsPresenter(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

void SettingsPresenter::attach(SettingsView& view)
{
    // The base attach comes first so that view() already answers when load's result is applied.
    Presenter::attach(view);
    load();
}

void SettingsPresenter::load()
{
    // zip waits for all three reads. hasRegions is read from the store now and wrapped as a ready
    // value so it travels with the other two. A failure of either repository read fails the whole
    // load.
    auto loaded = rx::zip(m_dataRepository.getNativeLanguagesWithCategories(), m_dataRepository.hasWordsWithTranscription(),
        rx::Single<bool>::just(m_settings.hasRegions()));
    run(
        loaded,
        [this](const std::tuple<std::vector<NativeLanguage>, bool, bool>& result) {
            // Moves the tuple into named fields in the order they were zipped: languages,
            // transcription, regions.
            applyLoad({ .languages = std::get<0>(result), .hasTranscription = std::get<1>(result), .hasRegions = std::get<2>(result) });
        },
        // The list stays as it was; the next appearance loads again.
        [](const rx::Error& error) { platform::log("the settings could not load: " + error.message()); });
}

void SettingsPresenter::applyLoad(const LoadedSettings& loaded)
{
    const auto& languages = loaded.languages;
    const bool hasRegions = loaded.hasRegions;
    containsWordsWithTranscription = loaded.hasTranscription;
    // Every title list is rebuilt from the current localisation on each load, so a change of
    // interface language shows up on the next load.
    nightModeTitles = localizedArrayOrEmpty("settings_theme_options");

    uiLanguageValues.assign(kUiLanguageAllCases.begin(), kUiLanguageAllCases.end());
    // The values are sorted first and the titles are built from them afterwards, so titles stay
    // index-parallel to values; titleFor and pickerOptions pair them by position.
    std::sort(uiLanguageValues.begin(), uiLanguageValues.end(), UiUtils::compareUiLanguages);
    uiLanguageTitles.clear();
    for (UiLanguage language : uiLanguageValues)
        uiLanguageTitles.push_back(displayName(language));

    nativeLanguageValues = UiUtils::sortedNativeLanguages(languages);
    nativeLanguageTitles.clear();
    for (NativeLanguage language : nativeLanguageValues) {
        // Example: a raw value "ENG" gives the key "choose_language_eng".
        const std::string titleKey = "choose_language_" + lower(rawValue(language));
        nativeLanguageTitles.push_back(localized(titleKey));
    }

    // One empty title per region value; since regionValues is a fixed empty list, this stays
    // empty.
    regionTitles.assign(regionValues.size(), std::string());

    // A native language of None has no code: its card-mode title lists stay empty.
    const std::string c = code(m_settings.nativeLanguage());
    // These three lists depend on the stored native language, so they change only when a load runs
    // after it is set. An empty list makes every titleFor lookup in those rows fail, so the rows
    // show empty text.
    exerciseTitles = c.empty() ? std::vector<std::string>() : localizedArrayOrEmpty("settings_words_input_options_" + c);
    newWordsCardModeTitles = c.empty() ? std::vector<std::string>() : localizedArrayOrEmpty("settings_new_words_card_mode_options_" + c);
    wordLearningCardModeTitles = c.empty() ? std::vector<std::string>() : localizedArrayOrEmpty("settings_word_card_mode_options_" + c);

    showKanaAlongWithKanjiTitles = localizedArrayOrEmpty("settings_show_kana_along_with_kanji_options");
    pictureTitles = localizedArrayOrEmpty("settings_picture_display_strategy_options");
    reviewFromCategoriesTitles = localizedArrayOrEmpty("settings_review_words_categories_options");
    notificationsThrottleTitles = throttleTitles();

    if (auto* v = view()) {
        v->setScreenTitle(localized("settings_title"));
        // Animated unless onUiLanguageChanged raised the flag.
        v->updateSections(buildSections(hasRegions), !nextUpdateWithoutAnimation);
    }
    // Cleared even when no view is attached, so the flag affects at most one load after it is set.
    nextUpdateWithoutAnimation = false;
}

std::vector<std::string> SettingsPresenter::throttleTitles()
{
    std::vector<std::string> titles;
    for (NotificationsThrottle throttle : kNotificationsThrottleAllCases) {
        // None is the only case named without an amount.
        if (throttle == NotificationsThrottle::None) {
            titles.push_back(localized("settings_notifications_throttle_off"));
            continue;
        }
        // Every other case must have a decimal raw value, read as minutes; std::stoll throws
        // std::invalid_argument otherwise.
        const int64_t n = std::stoll(std::string(rawValue(throttle)));
        // From 60 minutes up, the amount is shown in whole hours by integer division: 120 gives 2
        // hours and 90 gives 1 hour, while 45 stays 45 minutes.
        std::string amount = n > 59 ? localizedFormat("settings_notifications_throttle_hours", n / 60)
                                    : localizedFormat("settings_notifications_throttle_minutes", n);
        // The amount is substituted into the localised value text through formatWithTexts.
        titles.push_back(settings_ui::formatWithTexts(localized("settings_notifications_throttle_value"), { amount }));
    }
    return titles;
}

std::vector<SliderAdapterDelegate::Value> SettingsPresenter::speechRateValues(float minRate, float maxRate, float defaultRate)
{
    auto name = [defaultRate](float rate) {
        char text[32];
        // Shifts each rate so the default reads as 1.0. With the default 0.5, rate 0.0 reads "0.5"
        // and rate 1.0 reads "1.5".
        std::snprintf(text, sizeof text, "%.1f", double(rate + (1 - defaultRate)));
        return std::string(text);
    };
    std::vector<SliderAdapterDelegate::Value> values;
    // Single precision on purpose: the steps carry the rounding error of float addition.
    for (float r = minRate; std::fabs(r - maxRate) > 0.001f && r < maxRate; r = r + 0.1f)
        values.push_back({ name(r), r });
    // The loop stops once r comes within 0.001 of maxRate, so the last float step, which lands
    // near maxRate rather than on it, is not kept; maxRate itself is appended here exactly once.
    // From 0.0 to 1.0 this gives eleven positions. When minRate is not below maxRate, only this
    // one value is returned.
    values.push_back({ name(maxRate), maxRate });
    return values;
}

int SettingsPresenter::nearestIndex(const std::vector<SliderAdapterDelegate::Value>& values, float stored)
{
    // Starts from position 0, so an empty list returns 0; speechRateValues always returns at least
    // one value.
    int best = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        // Strict less-than keeps the earlier position on a tie. Example: a stored 0.43 is nearest
        // to 0.4, which is position 4 of the default scale.
        if (std::fabs(values[i].value - stored) < std::fabs(values[size_t(best)].value - stored))
            best = int(i);
    }
    return best;
}

std::vector<SectionItem> SettingsPresenter::buildSections(bool hasRegions) const
{
    const SettingsDefaults& s = m_settings;
    const std::string studied = kStudiedLanguage;
    // With kStudiedLanguage "DEU" this is false, so the kanji rows are not built.
    const bool japanese = studied == "JPN";
    const bool notifications = s.notificationsEnabled();

    // Each row id below is the key that onItemClick and onSwitchChanged dispatch on; renaming one
    // here without renaming it there leaves the row without an action. The night mode falls back
    // to the first value, Auto. The interface language falls back to the first sorted language, if
    // there is one.
    std::vector<ListItemPtr> appearance {
        select("night_mode", "settings_theme", titleFor(nightModeTitles, nightModeValues, s.nightMode(), std::optional(nightModeValues.front()))),
        select("ui_language", "settings_ui_language",
            titleFor(uiLanguageTitles, uiLanguageValues, s.uiLanguage(),
                uiLanguageValues.empty() ? std::nullopt : std::optional(uiLanguageValues.front()))),
    };

    std::vector<ListItemPtr> general;
    // There is no fallback here: a native language missing from the loaded list shows an empty
    // value.
    general.push_back(select("native_language", "settings_native_language",
        titleFor(nativeLanguageTitles, nativeLanguageValues, s.nativeLanguage())));
    // The region row has neither a title nor a value text.
    if (hasRegions)
        general.push_back(select("region", "", ""));
    // Both exercise rows share one title list and fall back to Foreign.
    general.push_back(select("keyboard_input_ex", "settings_enable_words_input",
        titleFor(exerciseTitles, exerciseValues, s.wordsKeyboardInput(), std::optional(ExerciseLangOption::Foreign))));
    general.push_back(select("selection_ex", "settings_enable_guessing_game",
        titleFor(exerciseTitles, exerciseValues, s.guessingGame(), std::optional(ExerciseLangOption::Foreign))));
    general.push_back(select("new_words_card_mode", "settings_new_words_card_mode",
        titleFor(newWordsCardModeTitles, newWordsCardModeValues, s.newWordsCardMode(), std::optional(NewWordsCardMode::Recognition))));
    general.push_back(select("word_learning_card_mode", "settings_learning_word_card_mode",
        titleFor(wordLearningCardModeTitles, wordLearningCardModeValues, s.learningWordCardMode(),
            std::optional(LearningWordCardMode::Recognition))));
    general.push_back(select("word_review_card_mode", "settings_review_word_card_mode",
        titleFor(wordLearningCardModeTitles, wordLearningCardModeValues, s.reviewWordCardMode(),
            std::optional(LearningWordCardMode::Reproduction))));
    general.push_back(select("word_review_interval_completely_learned", "settings_review_interval_completely_learned",
        localizedFormat("settings_review_interval_completely_learned_n_days", s.reviewIntervalCompletelyLearnedDays())));
    // Shown only when the last load reported words with a transcription.
    if (containsWordsWithTranscription)
        general.push_back(toggle("show_transcription", transcriptionTitleKey(), s.showTranscription()));
    if (japanese) {
        general.push_back(toggle("show_kanji", "settings_show_kanji", s.showKanji()));
        // Enabled only while show_kanji is on. The switch handler reloads, so flipping that switch
        // updates this row at once.
        general.push_back(select("show_kana_along_with_kanji", "settings_show_kana_along_with_kanji",
            titleFor(showKanaAlongWithKanjiTitles, showKanaAlongWithKanjiValues, s.showKanaAlongWithKanji(),
                std::optional(ShowKanaAlongWithKanji::Show)),
            s.showKanji()));
    }
    general.push_back(select("picture_display_strategy", "settings_picture_display_strategy",
        titleFor(pictureTitles, pictureValues, s.pictureDisplayStrategy(), std::optional(PictureDisplayStrategy::ShowWithTranslation))));
    const auto goal = s.dailyGoal();
    // A set goal shows its number as is; no goal shows the not-set text.
    general.push_back(select("daily_goal", "settings_daily_goal", goal ? std::to_string(*goal) : localized("stats_goal_not_set_short")));
    general.push_back(select("review_words_from", "settings_review_words_categories",
        titleFor(reviewFromCategoriesTitles, reviewFromCategoriesValues, s.reviewWordsFromCategories(),
            std::optional(ReviewWordsFromCategoriesValue::Selected))));
    general.push_back(toggle("inverted_swipes", "settings_invert_swipes", s.invertedSwipes()));

    // Rebuilt on every build. The slider is placed at the position nearest the stored speed, since
    // the stored value may lie between steps.
    const auto speeds = speechRateValues(kMinSpeechRate, kMaxSpeechRate, kDefaultSpeechRate);
    std::vector<ListItemPtr> pronunciation {
        toggle("auto_tts", "settings_auto_tts", s.autoTts()),
        makeItem<SliderAdapterDelegate::Item>("tts_speed", localized("settings_tts_speed"), nearestIndex(speeds, s.ttsSpeed()), speeds,
            false, true),
    };

    // The sleep-mode and throttle rows are enabled only while notifications are on; Val120 is the
    // throttle fallback.
    std::vector<ListItemPtr> reminders {
        toggle("enable_notifications", "settings_enable_notifications", notifications),
        select("notifications_sleep_mode", "settings_notifications_sleep_mode", s.notificationsSleepMode().description(), notifications),
        select("notifications_throttle", "settings_notifications_throttle",
            titleFor(notificationsThrottleTitles, notificationsThrottleValues, s.notificationsThrottle(),
                std::optional(NotificationsThrottle::Val120)),
            notifications),
    };

    // The section order is fixed: appearance, general, pronunciation, notifications.
    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(appearance), "section_appearance", localized("settings_appearance"));
    sections.emplace_back(std::move(general), "section_general", localized("settings_general"));
    sections.emplace_back(std::move(pronunciation), "section_pronunciation", localized("settings_pronunciation"));
    sections.emplace_back(std::move(reminders), "section_notifications", localized("settings_notifications"));
    return sections;
}

void SettingsPresenter::onItemClick(const ListItem& item)
{
    // A tap on a switch row flips it through the same path as the switch itself, and this needs no
    // view.
    if (auto* toggleItem = dynamic_cast<const SwitchAdapterDelegate::Item*>(&item)) {
        onSwitchChanged(*toggleItem, !toggleItem->selected);
        return;
    }
    // Every other row opens a picker or dialog, which needs an attached view; without one, the tap
    // is dropped.
    SettingsView* v = view();
    if (!v)
        return;
    const SettingsDefaults& s = m_settings;
    const std::string& id = item.id;
    // Each picker gets titles padded to its values, with the stored value marked. The region
    // picker is given its lists as they are, with Region::None marked. Ids not listed here do
    // nothing.
    if (id == "night_mode")
        v->showNightModePicker(pickerOptions(nightModeTitles, nightModeValues, s.nightMode()));
    else if (id == "ui_language")
        v->showUiLanguagePicker(pickerOptions(uiLanguageTitles, uiLanguageValues, s.uiLanguage()));
    else if (id == "native_language")
        v->showNativeLanguagePicker(pickerOptions(nativeLanguageTitles, nativeLanguageValues, s.nativeLanguage()));
    else if (id == "region")
        v->showRegionPicker(PickerOptions<Region> { regionTitles, regionValues, Region::None });
    else if (id == "keyboard_input_ex")
        v->showKeyboardInputPicker(pickerOptions(exerciseTitles, exerciseValues, s.wordsKeyboardInput()));
    else if (id == "selection_ex")
        v->showGuessingGamePicker(pickerOptions(exerciseTitles, exerciseValues, s.guessingGame()));
    else if (id == "new_words_card_mode")
        v->showNewWordsCardModePicker(pickerOptions(newWordsCardModeTitles, newWordsCardModeValues, s.newWordsCardMode()));
    else if (id == "word_learning_card_mode")
        v->showLearningCardModePicker(pickerOptions(wordLearningCardModeTitles, wordLearningCardModeValues, s.learningWordCardMode()));
    else if (id == "word_review_card_mode")
        v->showReviewCardModePicker(pickerOptions(wordLearningCardModeTitles, wordLearningCardModeValues, s.reviewWordCardMode()));
    else if (id == "word_review_interval_completely_learned")
        v->showReviewIntervalDialog(s.reviewIntervalCompletelyLearnedDays());
    else if (id == "show_kana_along_with_kanji")
        v->showKanaPicker(pickerOptions(showKanaAlongWithKanjiTitles, showKanaAlongWithKanjiValues, s.showKanaAlongWithKanji()));
    else if (id == "picture_display_strategy")
        v->showPictureDisplayStrategyPicker(pickerOptions(pictureTitles, pictureValues, s.pictureDisplayStrategy()));
    else if (id == "daily_goal")
        v->showDailyGoalDialog();
    else if (id == "review_words_from")
        v->showReviewWordsFromPicker(pickerOptions(reviewFromCategoriesTitles, reviewFromCategoriesValues, s.reviewWordsFromCategories()));
    else if (id == "notifications_sleep_mode")
        v->showSleepModePicker(s.notificationsSleepMode());
    else if (id == "notifications_throttle")
        v->showThrottlePicker(pickerOptions(notificationsThrottleTitles, notificationsThrottleValues, s.notificationsThrottle()));
}

void SettingsPresenter::onSwitchChanged(const SwitchAdapterDelegate::Item& item, bool value)
{
    const std::string& id = item.id;
    // Only these five ids store anything; any other id returns before the reload.
    if (id == "show_transcription") {
        m_settings.setShowTranscription(value);
    } else if (id == "show_kanji") {
        m_settings.setShowKanji(value);
    } else if (id == "inverted_swipes") {
        m_settings.setInvertedSwipes(value);
    } else if (id == "auto_tts") {
        Analytics::logSettingsChangeAutoTtsEnabled(value);
        m_settings.setAutoTts(value);
    } else if (id == "enable_notifications") {
        Analytics::logSettingsChangeEnableNotifications(value);
        m_settings.setNotificationsEnabled(value);
    } else {
        return;
    }
    // Rebuilding makes rows that depend on a switch follow it at once, such as the kana row after
    // show_kanji or the reminder rows after enable_notifications.
    load();
}

void SettingsPresenter::onTtsSpeedChanged(const SliderAdapterDelegate::Item& item, float value)
{
    // Only the speech-speed slider is handled; any other id is ignored.
    if (item.id != "tts_speed")
        return;
    Analytics::logSettingsChangeTtsSpeed(value);
    m_settings.setTtsSpeed(value);
    // The reload moves the slider to the position nearest the stored speed.
    load();
}

void SettingsPresenter::onNightModeChanged(NightMode mode)
{
    Analytics::logSettingsChangeNightMode(std::string(rawValue(mode)));
    m_settings.setNightMode(mode);
    // The appearance is applied at once, but no load() follows, so the row's title changes on the
    // next load.
    if (auto* v = view())
        v->applyNightMode(mode);
}

void SettingsPresenter::onUiLanguageChanged(UiLanguage language)
{
    // No analytics and no load(): the flag only makes the next applyLoad update the list without
    // animation.
    nextUpdateWithoutAnimation = true;
    m_settings.setUiLanguage(language);
}

void SettingsPresenter::onNativeLanguageChanged(NativeLanguage language)
{
    Analytics::logSettingsChangeNativeLanguage(rawValue(language));
    // Speech picks its voice from the setting each time it speaks: nothing to reset.
    m_settings.setNativeLanguage(language);
}

void SettingsPresenter::onRegionChanged(Region region)
{
    Analytics::logSettingsChangeRegion(std::string(rawValue(region)));
    m_settings.setRegion(region);
}

void SettingsPresenter::onKeyboardInputChanged(ExerciseLangOption option)
{
    Analytics::logSettingsChangeEnableKeyboardInput(std::string(rawValue(option)));
    m_settings.setWordsKeyboardInput(option);
}

void SettingsPresenter::onGuessingGameChanged(ExerciseLangOption option)
{
    Analytics::logSettingsChangeEnableGuessingGame(std::string(rawValue(option)));
    m_settings.setGuessingGame(option);
}

void SettingsPresenter::onNewWordsCardModeChanged(NewWordsCardMode mode)
{
    Analytics::logSettingsChangeNewWordsCardMode(std::string(rawValue(mode)));
    m_settings.setNewWordsCardMode(mode);
}

void SettingsPresenter::onReviewIntervalChanged(int64_t days)
{
    // The review-interval row text is built from the stored days, so the reload shows the new
    // number at once.
    m_settings.setReviewIntervalCompletelyLearnedDays(days);
    load();
}

void SettingsPresenter::onShowKanaChanged(ShowKanaAlongWithKanji value) { m_settings.setShowKanaAlongWithKanji(value); }

void SettingsPresenter::onPictureDisplayStrategyChanged(PictureDisplayStrategy strategy)
{
    m_settings.setPictureDisplayStrategy(strategy);
}

void SettingsPresenter::onReviewWordsFromChanged(ReviewWordsFromCategoriesValue value) { m_settings.setReviewWordsFromCategories(value); }

void SettingsPresenter::onSleepModeChanged(const NotificationsSleepMode& mode) { m_settings.setNotificationsSleepMode(mode); }

void SettingsPresenter::onThrottleChanged(NotificationsThrottle throttle) { m_settings.setNotificationsThrottle(throttle); }

// Learning and review modes share one routine; the flag picks which setting is stored and which
// merge is used.
void SettingsPresenter::onWordLearningCardModeChanged(LearningWordCardMode mode) { changeCardMode(mode, false); }

void SettingsPresenter::onWordReviewCardModeChanged(LearningWordCardMode mode) { changeCardMode(mode, true); }

void SettingsPresenter::changeCardMode(LearningWordCardMode mode, bool review)
{
    const std::string raw(rawValue(mode));
    if (review)
        Analytics::logSettingsChangeWordReviewCardMode(raw);
    else
        Analytics::logSettingsChangeWordLearningCardMode(raw);
    // Read before the store below, since the merge decision compares the old mode with the new
    // one.
    const LearningWordCardMode old = review ? m_settings.reviewWordCardMode() : m_settings.learningWordCardMode();
    if (auto* v = view())
        v->showProgress();
    if (review)
        m_settings.setReviewWordCardMode(mode);
    else
        m_settings.setLearningWordCardMode(mode);

    rx::Completable merge = rx::Completable::complete();
    // Only a move from a mode without a shared schedule to one with it merges the directions. Any
    // other change, including from shared to shared, completes at once.
    if (!isSharedSchedule(old) && isSharedSchedule(mode))
        merge = review ? m_dataRepository.mergeReviewDirections() : m_dataRepository.mergeLearningDirections();
    // The mode is stored either way; a merge that failed is reported, not passed off as done.
    run(
        merge,
        [this] {
            if (auto* v = view())
                v->hideProgress();
        },
        [this](const rx::Error& error) {
            if (auto* v = view())
                v->hideProgress();
            // The overlay is hidden before handleError reports the failure.
            handleError(error);
        });
}

void SettingsPresenter::onDailyGoalChanged(std::optional<int64_t> goal)
{
    Analytics::logSettingsChangeDailyGoal(goal ? std::to_string(*goal) : "none");
    SettingsDefaults* settings = &m_settings; // the shared store outlives every stream
    // The store is written inside map, so only after the repository has stored today's goal; a
    // failed write leaves the store and the repository in agreement.
    auto stored = m_dataRepository.setTodayGoal(goal, goal).map([settings, goal](const DailyGoal&) {
        settings->setDailyGoal(goal);
        return true;
    });
    // On success the list is reloaded, so the daily goal row shows the new number or the not-set
    // text.
    run(stored, [this](bool) { load(); }, [this](const rx::Error& error) {
        // Nothing was stored: the setting and the list stay as they were.
        platform::log("the daily goal could not be stored: " + error.message());
        if (auto* v = view())
            v->showError(localized("daily_goal_not_saved"));
    });
}
