#pragma once

#include "categories/CategoryView.h"
#include "learning/rules/CardModes.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "persistence/Word.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;
class UiCacheDefaults;

// The logic of one category's screen: loads its words in the stored order, builds the menu, the
// order row and the word rows, and carries out the category and word operations. A failed operation
// shows its error and changes nothing on screen. Owned by CategoryViewController; main thread.
class CategoryPresenter : public Presenter<CategoryView> {
public:
    CategoryPresenter(Category category, DataRepository& dataRepository, SettingsDefaults& settings, UiCacheDefaults& uiCache);

    const Category category;
    const NativeLanguage lang;
    const LearningWordCardMode reviewCardMode;
    // true drops the cached words so that they are read again.
    rx::BehaviorSubject<bool> reloadSkipCacheSubject { true };
    // The words as last read, shared with the rows that show them (each row's word points into
    // it), so a list of hundreds of thousands is never copied on the main thread. Replaced, never
    // changed in place.
    using WordList = std::shared_ptr<const std::vector<Word>>;
    WordList words;
    std::optional<std::vector<Category>> categoriesToCopyTo;
    bool isMultiSelectMode = false;
    std::set<int64_t> selectedWordsIds;
    bool setSectionsWasCalled = false;

    bool isCustom() const { return category.isCustom != 0; }
    CategoryWordOrder defaultOrder() const;
    CategoryWordOrder currentOrder() const;
    std::vector<CategoryWordOrder> orders() const;
    // The order's title for this category ("Most frequent first" for the top lists' default).
    std::string orderTitle(CategoryWordOrder order) const;

    void attach(CategoryView& view) override;
    virtual void onItemClick(const ListItem& item);
    virtual void toggleWordSelection(int64_t wordId);
    virtual void exitMultiSelectMode();
    virtual void showCopyToCategorySheet();
    std::vector<SectionItem> makeSections() const;
    ListItemPtr makeWordItem(const Word& word, bool selected) const;

    virtual void markWordKnown(const Word& word);
    virtual void resetWord(const Word& word, bool learn);
    virtual void copyWords(std::vector<int64_t> wordIds, const std::string& categoryId);
    virtual void removeWords(std::vector<int64_t> wordIds);
    virtual void resetProgress();
    virtual void clearCategory();
    virtual void deleteCategory();
    virtual void setWordOrder(CategoryWordOrder order);

private:
    class WordRowTexts;
    ListItemPtr makeWordItem(const Word& word, bool selected, WordRowTexts& texts) const;
    std::shared_ptr<const Word> sharedWord(const Word& word) const;
    std::string categoryId() const { return category.id.value_or(""); }
    void rebuildFromCache();
    void failed(const std::string& message);

    DataRepository& m_dataRepository;
    UiCacheDefaults& m_uiCache;
};
