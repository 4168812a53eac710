/*
 * Declares the settings screen's presenter: its input handlers, the speech-rate helpers and the
 * paired title and value lists that rows and pickers are built from. Each value list is fixed at
 * construction and gives the order of a picker's entries; its title list is refilled on each load
 * and matched to it by position. Besides the repository and store references it is given, the
 * presenter keeps only these lists and two flags between loads.
 */
#pragma once

#include "settings/ui/SettingsView.h"
#include "ui/Presenter.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;

// The logic of the settings screen: reads the settings store, builds the four sections of rows,
// opens the pickers through the view and applies what they report. Owned by its screen; main thread.
class SettingsPresenter : public Presenter<SettingsView> {
public:
    // The platform's speech rates: minimum, maximum and default.
    static constexpr float kMinSpeechRate = 0.0f;
    static constexpr float kMaxSpeechRate = 1.0f;
    static constexpr float kDefaultSpeechRate = 0.5f;
    // Decides the transcription switch's title and whether the kanji rows are built; with "DEU",
    // none of the Korean, Chinese or Japanese branches apply.
    static constexpr const char* kStudiedLanguage = "DEU";

    // Over the shared repository and settings store, which the application hands in.
    SettingsPresenter(DataRepository& dataRepository, SettingsDefaults& settings);

    SettingsDefaults& settings() const { return m_settings; }

    // Attaching starts a load; the list appears once the repository reads complete.
    void attach(SettingsView& view) override;
    // Virtual, so a subclass can replace how the list is loaded.
    virtual void load();
    // Reads only the stored settings and the lists filled by the last load; `hasRegions` adds the
    // region row.
    std::vector<SectionItem> buildSections(bool hasRegions) const;

    void onItemClick(const ListItem& item);
    void onSwitchChanged(const SwitchAdapterDelegate::Item& item, bool value);
    void onNightModeChanged(NightMode mode);
    void onUiLanguageChanged(UiLanguage language);
    void onNativeLanguageChanged(NativeLanguage language);
    void onRegionChanged(Region region);
    void onKeyboardInputChanged(ExerciseLangOption option);
    void onGuessingGameChanged(ExerciseLangOption option);
    void onNewWordsCardModeChanged(NewWordsCardMode mode);
    void onReviewIntervalChanged(int64_t days);
    void onShowKanaChanged(ShowKanaAlongWithKanji value);
    void onPictureDisplayStrategyChanged(PictureDisplayStrategy strategy);
    void onReviewWordsFromChanged(ReviewWordsFromCategoriesValue value);
    void onSleepModeChanged(const NotificationsSleepMode& mode);
    void onThrottleChanged(NotificationsThrottle throttle);
    void onTtsSpeedChanged(const SliderAdapterDelegate::Item& item, float value);
    void onWordLearningCardModeChanged(LearningWordCardMode mode);
    void onWordReviewCardModeChanged(LearningWordCardMode mode);
    void onDailyGoalChanged(std::optional<int64_t> goal);

    // The speech-rate positions from the minimum to the maximum rate in steps of 0.1, named as the
    // learner reads them (the default rate as "1.0"), and the position nearest to `stored`.
    static std::vector<SliderAdapterDelegate::Value> speechRateValues(float minRate, float maxRate, float defaultRate);
    static int nearestIndex(const std::vector<SliderAdapterDelegate::Value>& values, float stored);
    // The title of each spacing, in the order of the cases.
    static std::vector<std::string> throttleTitles();

    // Set by a change of interface language. The next applyLoad updates the list without animation
    // and clears the flag.
    bool nextUpdateWithoutAnimation = false;
    // Taken from the last load; it decides whether the transcription switch row is shown.
    bool containsWordsWithTranscription = false;
    std::vector<std::string> nightModeTitles;
    // The order of the night-mode values must match the order of the localised theme options,
    // since titles are paired with values by position.
    const std::vector<NightMode> nightModeValues { NightMode::Auto, NightMode::Off, NightMode::On };
    std::vector<std::string> uiLanguageTitles;
    std::vector<UiLanguage> uiLanguageValues;
    std::vector<std::string> nativeLanguageTitles;
    std::vector<NativeLanguage> nativeLanguageValues;
    std::vector<std::string> regionTitles;
    const std::vector<Region> regionValues {};
    std::vector<std::string> exerciseTitles;
    const std::vector<ExerciseLangOption> exerciseValues { ExerciseLangOption::Disabled, ExerciseLangOption::Foreign,
        ExerciseLangOption::Both };
    std::vector<std::string> newWordsCardModeTitles;
    const std::vector<NewWordsCardMode> newWordsCardModeValues { NewWordsCardMode::Recognition, NewWordsCardMode::Reproduction,
        NewWordsCardMode::Random };
    std::vector<std::string> wordLearningCardModeTitles;
    const std::vector<LearningWordCardMode> wordLearningCardModeValues { LearningWordCardMode::Recognition,
        LearningWordCardMode::Reproduction, LearningWordCardMode::RecognitionOrReproduction, LearningWordCardMode::Random };
    std::vector<std::string> showKanaAlongWithKanjiTitles;
    const std::vector<ShowKanaAlongWithKanji> showKanaAlongWithKanjiValues { ShowKanaAlongWithKanji::Show,
        ShowKanaAlongWithKanji::ShowGrayedOut, ShowKanaAlongWithKanji::Hide };
    std::vector<std::string> pictureTitles;
    const std::vector<PictureDisplayStrategy> pictureValues { PictureDisplayStrategy::ShowAlways,
        PictureDisplayStrategy::ShowWithForeignWord, PictureDisplayStrategy::ShowWithTranslation,
        PictureDisplayStrategy::ShowWhenCardIsOpen, PictureDisplayStrategy::Disable };
    std::vector<std::string> reviewFromCategoriesTitles;
    const std::vector<ReviewWordsFromCategoriesValue> reviewFromCategoriesValues { ReviewWordsFromCategoriesValue::Selected,
        ReviewWordsFromCategoriesValue::All };
    std::vector<std::string> notificationsThrottleTitles;
    // All throttle cases in declaration order, the same order throttleTitles builds its titles in,
    // so each title lines up with its value.
    const std::vector<NotificationsThrottle> notificationsThrottleValues { kNotificationsThrottleAllCases.begin(),
        kNotificationsThrottleAllCases.end() };

private:
    // The results of load's three reads, gathered for applyLoad.
    struct LoadedSettings {
        std::vector<NativeLanguage> languages;
        bool hasTranscription = false;
        bool hasRegions = false;
    };
    void applyLoad(const LoadedSettings& loaded);
    void changeCardMode(LearningWordCardMode mode, bool review);

    // Neither reference is owned; the caller must keep both alive for as long as the presenter.
    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
};
