#pragma once

#include "core/Localization.h"
#include "learning/rules/WordStatus.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Single.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"
#include "words/WordListOrder.h"
#include "words/WordListSetupView.h"
#include "words/WordListTranslationMode.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class DataRepository;
class WordListSetupDefaults;

// Keeps the four word list choices in subjects and in the store, loads the categories and word
// counts that match the chosen statuses (a new status set cancels the older queries), and renders
// the rows and the start button's state on every change. Owned by the setup screen; main thread,
// the queries run in the background.
class WordListSetupPresenter : public Presenter<WordListSetupView> {
public:
    WordListSetupPresenter(DataRepository& dataRepository, WordListSetupDefaults& defaults, NativeLanguage nativeLang);
    WordListSetupPresenter();

    static constexpr const char* kSelectAllId = "_cat_special_select_all";
    static constexpr const char* kCategoryPrefix = "cat_";

    void load();
    void onItemClicked(const ListItem& item);
    std::vector<SectionItem> buildSections(const std::set<WordStatus>& statuses, WordListTranslationMode mode, WordListOrder order,
        const std::vector<Category>& categories, const std::set<std::string>& shownIds, int64_t wordsCount) const;
    // The localised plural names of the statuses in a fixed order, joined with ", ".
    static std::string wordStatusesText(const std::set<WordStatus>& statuses);

    void onStatusesSelected(const std::set<WordStatus>& statuses);
    void onTranslationModeSelected(WordListTranslationMode mode);
    void onOrderSelected(WordListOrder order);

    rx::BehaviorSubject<std::set<WordStatus>> wordStatusesSubject { std::set<WordStatus>() };
    rx::BehaviorSubject<std::set<std::string>> selectedCategoriesIdsSubject { std::set<std::string>() };
    const std::vector<WordListTranslationMode> showTranslationModeOptions { WordListTranslationMode::Show, WordListTranslationMode::ShowOnClick };
    const std::vector<std::string> showTranslationModeTitles { localized("Показывать сразу"), localized("Показывать по клику") };
    rx::BehaviorSubject<WordListTranslationMode> showTranslationModeSubject { WordListTranslationMode::Show };
    const std::vector<WordListOrder> orderOptions { WordListOrder::Alphabet, WordListOrder::Random };
    const std::vector<std::string> orderTitles { localized("По алфавиту"), localized("Случайно") };
    rx::BehaviorSubject<WordListOrder> orderSubject { WordListOrder::Alphabet };

    // The categories last shown, and whether any word is completely learned.
    std::vector<Category> categories;
    bool hasCompletelyLearned = false;

    // What one status set finds: the listed categories with their counts, the number of words
    // with those statuses (W) and the number of completely learned words (C).
    struct StatusQueryResult {
        std::vector<Category> categories;
        int64_t wordsCount = 0;
        int64_t completelyLearnedCount = 0;
        std::set<WordStatus> statuses;
    };

protected:
    // The queries of one status set; tests replace it to script failures.
    virtual rx::Single<StatusQueryResult> query(const std::set<WordStatus>& statuses) const;

private:
    void render(const StatusQueryResult& result, WordListTranslationMode mode, WordListOrder order, const std::set<std::string>& selectedIds);
    template <class T>
    static std::string titleOf(const std::vector<T>& options, const std::vector<std::string>& titles, T value);

    DataRepository& m_dataRepository;
    WordListSetupDefaults& m_defaults;
    NativeLanguage m_nativeLang;
};
