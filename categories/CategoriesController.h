#pragma once

#include "categories/CategoriesPresenter.h"
#include "ui/MvpTableController.h"

#include <memory>

class ActionFab;
class DataRepository;
class SettingsDefaults;

// The common base of the two category list screens: the table, its adapter (category rows and
// button rows) and the presenter, which the subclass makes. Reloads its list every time it is shown.
// Owns its presenter; main thread.
class CategoriesController : public MvpTableController<CategoriesView, CategoriesPresenter>, public CategoriesView {
public:
    ~CategoriesController() override;

    CategoriesPresenter& presenter();
    ActionFab* addWordButton = nullptr;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // CategoriesView
    void showSections(std::vector<SectionItem> sections, bool replaceWithoutAnimation) override;

protected:
    CategoriesController(DataRepository& dataRepository, SettingsDefaults& settings);
    virtual std::unique_ptr<CategoriesPresenter> createPresenter() = 0;
    virtual void setupTabBarItem() { }
    virtual void setupAddWordButton() = 0;

    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;

private:
    std::unique_ptr<CategoriesPresenter> m_presenter;
};
