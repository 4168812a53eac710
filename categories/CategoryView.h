#pragma once

#include "core/CategoryWordOrder.h"
#include "ui/ListItem.h"

#include <functional>
#include <string>
#include <vector>

class Category;
class Word;

// One category's screen as its presenter sees it. Main thread.
class CategoryView {
public:
    virtual ~CategoryView() = default;
    virtual void setSections(std::vector<SectionItem> sections, bool hasCopyTargets, bool hasWords, bool firstTime) = 0;
    virtual void setMultiSelectMode(bool on) = 0;
    // Whether the words are being read. The screen shows a spinner once a read lasts more than a
    // moment; the rest of the screen (Back, the menu) keeps working meanwhile.
    virtual void setLoading(bool loading) = 0;
    // Replaces the word row with the same id and redraws it alone; the rest of the list stays.
    virtual void updateWordRow(ListItemPtr item) = 0;
    // A question with a destructive `actionTitle` (a localisation key) and cancel.
    virtual void confirm(const std::string& actionTitle, const std::string& message, std::function<void()> action) = 0;
    virtual void showWordOrderPicker(std::vector<CategoryWordOrder> orders, CategoryWordOrder selected) = 0;
    virtual void openAddWord() = 0;
    virtual void openEditCategory() = 0;
    virtual void openImport() = 0;
    virtual void openExport() = 0;
    virtual void showWordActions(const Word& word) = 0;
    virtual void showCopyToCategorySheet(const std::vector<Category>& targets) = 0;
    // The success mark for 0.3 s; `then` runs after it.
    virtual void flashSuccess(std::function<void()> then = {}) = 0;
    virtual void showError(const std::string& message) = 0;
    // Pops this screen, at most once and never another.
    virtual void close() = 0;
};

// Told when a category screen goes away, so the list behind it can refresh.
class CategoryViewControllerResultListener {
public:
    virtual ~CategoryViewControllerResultListener() = default;
    virtual void onCategoryScreenClosed(const std::string& categoryId) = 0;
};
