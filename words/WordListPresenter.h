#pragma once

#include "learning/rules/WordStatus.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "persistence/Word.h"
#include "persistence/repository/RepositoryRecords.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/Single.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"
#include "words/WordListOrder.h"
#include "words/WordListTranslationMode.h"
#include "words/WordListView.h"

#include <optional>
#include <string>
#include <vector>

class DataRepository;

// Loads the words chosen on the word list setup, makes a row of each under the PDF export row, and
// carries out what the learner does with a row, updating the rows in place. The rows live in
// wordItemsSubject: every change publishes a whole new list, which becomes the shown sections. Owned
// by the word list screen; main thread, the queries run in the background.
class WordListPresenter : public Presenter<WordListView> {
public:
    WordListPresenter(DataRepository& dataRepository, NativeLanguage nativeLang);
    WordListPresenter();

    static constexpr const char* kPrintId = "print";

    void load(WordListTranslationMode showTranslationMode, WordListOrder order, std::vector<WordStatus> wordStatuses,
        std::vector<std::string> selectedCategoryIds);
    void onItemClick(const ListItem& item);
    void printWords();
    void showTranslation(const ListItem& item);
    void markAlreadyKnown(const Word& word);
    void resetProgress(const Word& word, bool startLearning);
    void copyWords(std::vector<int64_t> wordIds, const std::string& categoryId);
    void removeWords(std::vector<int64_t> wordIds);
    void onWordEdited(const Word& word);
    ListItemPtr makeItem(const WordCardDataPtr& card, bool translationHidden) const;

    // The shown sections for `rows`: the menu row, then the word rows (none for an empty list).
    static std::vector<SectionItem> loadedSections(const std::vector<ListItemPtr>& rows);
    static std::vector<SectionItem> loadingSections();

    std::optional<WordListTranslationMode> showTranslationMode;
    std::optional<std::vector<WordStatus>> wordStatuses;
    std::optional<std::vector<std::string>> selectedCategoryIds;
    rx::BehaviorSubject<std::vector<ListItemPtr>> wordItemsSubject { std::vector<ListItemPtr>() };
    // The learner's own categories named in the native language, filled by the load.
    std::vector<Category> customCategories;
    // The words the PDF export gets: those of the last load, in list order, less the removed ones
    // (edits and status changes do not reach them).
    std::vector<Word> words;

protected:
    // The two queries of a load; tests replace them to script failures.
    virtual rx::Single<std::vector<Category>> loadCustomCategories() const;
    virtual rx::Single<std::vector<WordCardDataPtr>> loadCards(WordListOrder order) const;

private:
    // Replaces the first row whose card holds the word `word.id` by a row of a new card for `word`
    // (the old card's lists kept); `translationHidden` absent keeps the row's own state.
    bool replaceRow(const Word& word, std::optional<bool> translationHidden);
    void finishAction();
    static void logFailure(const char* action, const std::string& message);

    DataRepository& m_dataRepository;
    NativeLanguage m_nativeLang;
    bool m_loaded = false;
};
