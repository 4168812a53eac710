#pragma once

#include "categories/CategoryAdapterDelegate.h"
#include "categories/ChooseCategoryPresenter.h"
#include "ui/MvpTableController.h"

#include <memory>
#include <string>

namespace platform::kit {
class NavigationController;
}

// A plain list of all categories with a mark on the current one. A tap reports the category's id to
// the owner and pops this screen (once, and only this screen). Pushed onto the owner's navigation
// controller; owns its presenter; the delegate is not owned. Main thread.
class ChooseCategoryViewController final : public MvpTableController<ChooseCategoryView, ChooseCategoryPresenter>,
                                           public ChooseCategoryView {
public:
    ChooseCategoryViewController(DataRepository& dataRepository, SettingsDefaults& settings);
    ~ChooseCategoryViewController() override;

    // Makes the screen with `currentCategoryId` marked and pushes it onto `navigation`, animated.
    static ChooseCategoryViewController& push(platform::kit::NavigationController& navigation, DataRepository& dataRepository,
        SettingsDefaults& settings, const std::string& currentCategoryId, ChooseCategoryViewControllerDelegate* delegate);

    ChooseCategoryViewControllerDelegate* delegate = nullptr;
private:
    std::unique_ptr<ChooseCategoryPresenter> m_presenter; // the one owner; `presenter` names it

public:
    ChooseCategoryPresenter& presenter;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    DiffAdapter& adapter() override { return MvpTableController::adapter(); }
    void viewDidLoad() override;
    void onItemClick(const ListItem& item) override;
    void reportChosenAndLeave(const std::string& categoryId) override;

    bool hasReported() const { return m_reported; }

private:
    bool m_reported = false;
};
