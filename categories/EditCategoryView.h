#pragma once

#include "persistence/Category.h"

#include <string>

class DiffAdapter;

// The edit-category screen as its presenter sees it. Main thread.
class EditCategoryView {
public:
    virtual ~EditCategoryView() = default;
    virtual DiffAdapter& adapter() = 0;
    // 0.5 s later: the name row's text view takes the keyboard when that row is on screen.
    virtual void focusItem(const std::string& itemId) = 0;
    virtual void categorySaved(const Category& category) = 0;
    virtual void showError(const std::string& message) = 0;
    virtual void close() = 0;
};

// The owner of an edit-category screen: the vocabulary tab or a category's screen.
class EditCategoryViewControllerDelegate {
public:
    virtual ~EditCategoryViewControllerDelegate() = default;
    virtual void onCategorySaved(const Category& category) = 0;
    virtual void onEditCategoryClosed() { }
};
