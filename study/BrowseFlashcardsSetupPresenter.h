#pragma once

#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "study/BrowseFlashcardsMode.h"
#include "study/BrowseFlashcardsSetupDefaults.h"
#include "study/BrowseFlashcardsSetupView.h"
#include "ui/Presenter.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class DataRepository;
class ListItem;

// Keeps the browse setup choices, loads the categories and word counts matching the chosen
// statuses, builds the rows and stores every change at once. Owned by the setup screen; main thread.
class BrowseFlashcardsSetupPresenter : public Presenter<BrowseFlashcardsSetupView> {
public:
    BrowseFlashcardsSetupPresenter(DataRepository& dataRepository, NativeLanguage nativeLang);

    static constexpr const char* kSelectAllId = "_cat_special_select_all";
    static const std::vector<int64_t>& handsFreeDelayValues();
    // "1.5 s" and the like, through "browse_flashcards_n_seconds".
    static std::string delayName(int64_t millis);
    static std::string wordStatusesText(const std::set<WordStatus>& statuses);

    void load(BrowseFlashcardsMode mode);
    void onItemClick(const ListItem& item, BrowseFlashcardsMode mode);
    void onSwitchToggled(const ListItem& item, BrowseFlashcardsMode mode);
    void onSliderChanged(const ListItem& item, float value);
    void onWordStatusesSelected(const std::set<WordStatus>& statuses, BrowseFlashcardsMode mode);
    void onWordCardModeSelected(WordCardMode cardMode, BrowseFlashcardsMode mode);
    std::vector<SectionItem> buildSections() const;

    // The current choices, passed on by the start button.
    WordCardMode wordCardMode = WordCardMode::Recognition;
    std::set<WordStatus> wordStatuses;
    std::vector<std::string> selectedCategoriesIds;
    bool showTranslationAtOnce = false;
    bool autoTts = false;
    int64_t translationDelayMillis = BrowseFlashcardsSetupDefaults::kDefaultDelayMillis;
    int64_t swipeDelayMillis = BrowseFlashcardsSetupDefaults::kDefaultDelayMillis;
    bool translationSliderVisible = false;
    bool swipeSliderVisible = false;

    // The last delivery.
    bool loaded = false;
    std::vector<Category> categories;
    int64_t wordCount = 0;
    bool hasCompletelyLearned = false;
    // Selected ids among the listed categories only.
    size_t listedSelectedCount() const;

private:
    void query();
    void render();

    DataRepository& m_dataRepository;
    NativeLanguage m_nativeLang;
    std::optional<BrowseFlashcardsMode> m_mode;
    BrowseFlashcardsSetupDefaults m_defaults;
    std::vector<WordCardMode> m_wordCardModeOptions { WordCardMode::Reproduction, WordCardMode::Recognition };
    std::vector<std::string> m_wordCardModeTitles;
    uint64_t m_queryGeneration = 0;
};
