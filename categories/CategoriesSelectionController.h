#pragma once

#include "categories/CategoriesController.h"
#include "ui/CustomNavigationController.h"

#include <functional>
#include <memory>

// The sheet in which the learner ticks the categories to study. A tap flips the category's selected
// flag at once; Done or a swipe down closes the sheet and tells the opener. Main thread.
class CategoriesSelectionController final : public CategoriesController {
public:
    CategoriesSelectionController(DataRepository& dataRepository, SettingsDefaults& settings);

    // The sheet in its own page-sheet navigation controller, ready to present.
    static std::unique_ptr<CustomNavigationController> create(DataRepository& dataRepository, SettingsDefaults& settings,
        std::function<void()> dismissListener);

    std::function<void()> dismissListener;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void onItemClick(const ListItem& item) override;
    void updateTexts() override;
    void onDoneClicked();

protected:
    std::unique_ptr<CategoriesPresenter> createPresenter() override;
    void setupAddWordButton() override { }
};
