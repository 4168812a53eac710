/*
 * Drives the choose-category list. attach combines the repository's categories with
 * selectedCategoryIdSubject, turns each pair into one section of single-select rows through
 * makeSections, and pushes the sections into the view's adapter. A tap on a row whose category has
 * an id reports that id through the view. makeSections is static and reads nothing from the
 * presenter.
 */
#include "categories/ChooseCategoryPresenter.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDefaults.h"
#include "ui/DiffAdapter.h"

ChooseCategoryPresenter::ChooseCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

std::vector<SectionItem> ChooseCategoryPresenter::makeSections(const std::vector<Category>& categories, const std::string& selectedId,
    NativeLanguage language)
{
    using Type = CategoryAdapterDelegate::SelectionType;
    std::vector<ListItemPtr> items;
    items.reserve(categories.size());
    for (const auto& category : categories) {
        // A missing id falls back to an empty string here; onItemClick still ignores such rows
        // because it checks category->id itself.
        const std::string id = category.id.value_or("");
        items.push_back(makeItem<CategoryAdapterDelegate::Item>("category" + id,
            CategoryAdapterDelegate::Item::Fields { .title = category.localizedName(language),
                .wordsCount = 0,
                .iconName = AllAssets::categoryIconName(category),
                .selectionType = Type::SINGLE,
                .selected = id == selectedId,
                .rightText = "",
                .clickable = true,
                .nested = false,
                .payload = category }));
    }
    return { SectionItem(std::move(items), "categories") };
}

void ChooseCategoryPresenter::attach(ChooseCategoryView& view)
{
    Presenter::attach(view);
    // The settings pointer is captured instead of this, and the native language is read again on
    // each emission, so names follow the setting in force then.
    SettingsDefaults* settings = &m_settings;
    auto categories = m_dataRepository.getCategories({}).asObservable();
    // combineLatest waits until both sources have a value; the subject starts with one, so the
    // first category list already yields sections.
    auto sections = rx::combineLatest(categories, selectedCategoryIdSubject,
        [settings](const std::vector<Category>& list, const std::string& selected) {
            return makeSections(list, selected, settings->nativeLanguage());
        });
    // A failed load is logged and leaves the list empty.
    run(
        sections,
        [this](const std::vector<SectionItem>& list) {
            // Skipped when the view has detached or its adapter has no data source yet.
            if (this->view())
                if (auto* source = this->view()->adapter().dataSource())
                    source->update(list, true);
        },
        [](const rx::Error& error) { platform::log(std::string("Choose category: ") + error.message()); });
}

void ChooseCategoryPresenter::onItemClick(const ListItem& item)
{
    auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(&item);
    // Other row types and taps after the view has detached are ignored.
    if (!row || !view())
        return;
    const Category* category = row->category();
    // A row without a category, or whose category has no id, reports nothing.
    if (!category || !category->id)
        return;
    view()->reportChosenAndLeave(*category->id);
}
