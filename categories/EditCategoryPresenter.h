#pragma once

#include "categories/EditCategoryView.h"
#include "platform/rx/BehaviorSubject.h"
#include "ui/ListItem.h"
#include "ui/Presenter.h"

#include <optional>
#include <string>
#include <vector>

class DataRepository;
class SettingsDefaults;

// Creates a custom category or renames and re-icons one: keeps the typed name and the chosen icon,
// rebuilds the two rows on every change, checks the input and stores it. One request at a time: a
// save while one runs is ignored. Owned by EditCategoryViewController; main thread.
class EditCategoryPresenter : public Presenter<EditCategoryView> {
public:
    EditCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings);

    rx::BehaviorSubject<std::string> selectedIconSubject { std::string() };
    rx::BehaviorSubject<std::string> nameSubject { std::string() };
    std::optional<Category> category;

    static constexpr const char* kNameItemId = "name_input";
    static constexpr const char* kIconsItemId = "icons";

    bool isSaving() const { return m_saving; }

    void attach(EditCategoryView& view) override;
    // None: create mode (the name field takes the keyboard). A category: its name in the native
    // language and its icon in the form the grid lists (else the shipped icon of its id).
    virtual void setCategory(std::optional<Category> category);
    virtual void save();
    virtual void createCategory(const std::string& name, const std::string& icon);
    virtual void updateCategory(const std::string& categoryId, const std::string& name, const std::string& icon);

    static std::vector<SectionItem> makeSections(const std::string& name, const std::string& icon);

protected:
    void store(rx::Single<Category> request);

    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
    bool m_saving = false;
};
