#pragma once

#include <vector>

class Category;
class SectionItem;
class Word;

// The word list screen as its presenter sees it. Main thread.
class WordListView {
public:
    virtual ~WordListView() = default;
    // Hands the sections to the list's data source, animated.
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    // An action on a word has finished: the progress overlay goes and flashes its success mark.
    virtual void showActionSucceeded() = 0;
    virtual void showWordActions(const Word& word, const std::vector<Category>& copyTargets) = 0;
    virtual void openPrint(const std::vector<Word>& words) = 0;
};
