#pragma once

#include "ui/ListItem.h"

#include <vector>

class Category;

// A category list screen as its presenter sees it. Main thread.
class CategoriesView {
public:
    virtual ~CategoriesView() = default;
    // Re-applies every localized text of the screen.
    virtual void updateTexts() = 0;
    // Animated diff unless `replaceWithoutAnimation`.
    virtual void showSections(std::vector<SectionItem> sections, bool replaceWithoutAnimation) = 0;
};

// The vocabulary tab: the list screen that opens sub-screens.
class CategoriesVocabularyView {
public:
    virtual ~CategoriesVocabularyView() = default;
    virtual void openCategory(const Category& category) = 0;
    virtual void openCreateCategory() = 0;
};
