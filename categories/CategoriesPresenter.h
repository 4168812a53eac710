#pragma once

#include "categories/CategoriesView.h"
#include "categories/CategoryAdapterDelegate.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"

#include <set>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;

// Lists every category with its word count and progress, in the sections of the vocabulary tab or of
// the selection sheet, and keeps the selected set in step with the database. Owned by its screen;
// main thread.
class CategoriesPresenter : public Presenter<CategoriesView> {
public:
    struct Options {
        bool allowSelection = false;
        bool allowsAddCategories = false;
    };
    CategoriesPresenter(DataRepository& dataRepository, SettingsDefaults& settings, Options options);

    const bool allowSelection;
    const bool allowsAddCategories;
    rx::BehaviorSubject<std::set<std::string>> selectedCategoryIdsSubject { std::set<std::string>() };
    rx::BehaviorSubject<bool> refreshSubject { true };
    bool uiLangChanged = false;

    void attach(CategoriesView& view) override;
    virtual void onItemClicked(const ListItem& item);
    virtual void toggleCategorySelection(const ListItem& item);

    std::vector<SectionItem> buildSections(const std::vector<Category>& categories, const std::set<std::string>& selectedIds) const;
    ListItemPtr makeCategoryItem(const Category& category, const std::set<std::string>& selectedIds, NativeLanguage language) const;

    // "42 %" for 0.42; empty below one whole percent.
    static std::string percentText(double progress);

private:
    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
};
