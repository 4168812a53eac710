#pragma once

#include <string>

class DiffAdapter;

// The category chooser as its presenter sees it. Main thread.
class ChooseCategoryView {
public:
    virtual ~ChooseCategoryView() = default;
    virtual DiffAdapter& adapter() = 0;
    // Tells the owner and leaves the owner's navigation stack; only the first call does anything.
    virtual void reportChosenAndLeave(const std::string& categoryId) = 0;
};

// The owner of a chooser: the import screens and the word editor.
class ChooseCategoryViewControllerDelegate {
public:
    virtual ~ChooseCategoryViewControllerDelegate() = default;
    virtual void onCategoryChosen(const std::string& categoryId) = 0;
};
