#pragma once

#include "persistence/Category.h"
#include "persistence/Word.h"

#include <vector>

class SectionItem;

// The search screen as its presenter sees it. Main thread.
class SearchView {
public:
    virtual ~SearchView() = default;
    // Hands the sections to the list's data source, always animated.
    virtual void showSections(std::vector<SectionItem> sections) = 0;
    virtual void setAddWordButtonVisible(bool visible) = 0;
    virtual void showWordActions(const Word& word, const Category& category, const std::vector<Category>& targetCategories) = 0;
    // The word of a tapped row no longer exists.
    virtual void showWordGone() = 0;
    // A copy has finished: the progress overlay goes and flashes its success mark.
    virtual void showCopySucceeded() = 0;
};
