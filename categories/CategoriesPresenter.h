#pragma once

#include "categories/CategoriesView.h"
#include "categories/CategoryAdapterDelegate.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/Presenter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;

// Lists every category with its word count and progress, in the sections of the vocabulary tab or of
// the selection sheet, and keeps the selected set in step with the database. The lists load once no
// hold (holdLoads) is kept. Owned by its screen; main thread.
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

    // While the returned hold lives, no category list loads; each starts its first load once the
    // last hold has gone. The main screen keeps one until the start tab shows its first content, so
    // the start list never waits for the lists' counts on the connection. Main thread.
    using LoadHold = std::shared_ptr<void>;
    static LoadHold holdLoads();

private:
    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
};
