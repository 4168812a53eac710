#pragma once

#include "categories/ChooseCategoryView.h"
#include "persistence/Category.h"
#include "persistence/NativeLanguage.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"

#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;

// Lists every category with a name in the native language, the current one marked, and reports the
// tapped one. Owned by ChooseCategoryViewController; main thread.
class ChooseCategoryPresenter : public Presenter<ChooseCategoryView> {
public:
    ChooseCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings);

    // The id shown as chosen; the creator sets it before the screen shows.
    rx::BehaviorSubject<std::string> selectedCategoryIdSubject { std::string() };

    void attach(ChooseCategoryView& view) override;
    virtual void onItemClick(const ListItem& item);

    static std::vector<SectionItem> makeSections(const std::vector<Category>& categories, const std::string& selectedId,
        NativeLanguage language);

private:
    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
};
