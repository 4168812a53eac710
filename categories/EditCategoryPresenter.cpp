/*
 * Backs the create-or-edit category form. The typed name and the chosen icon live in two behavior
 * subjects, and attach combines them so that every change rebuilds the name row and the icon row
 * and hands them to the view's adapter. setCategory seeds both subjects from a stored category.
 * save trims and checks them, then sends a create or update request through store, which ignores
 * further saves until that request answers either way.
 */
#include "categories/EditCategoryPresenter.h"

#include "categories/AllAssets.h"
#include "categories/CategoriesAssets.h"
#include "categories/IconSelectionAdapterDelegate.h"
#include "core/Analytics.h"
#include "core/AnimationUtils.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "persistence/repository/DataRepository.h"
#include "platform/kit/CollectionView.h"
#include "platform/kit/TextView.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDefaults.h"
#include "ui/DiffAdapter.h"
#include "ui/TextEntryRows.h"

EditCategoryPresenter::EditCategoryPresenter(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

// The item ids here are the ones save and focusItem use to find the cells again.
std::vector<SectionItem> EditCategoryPresenter::makeSections(const std::string& name, const std::string& icon)
{
    auto nameItem = makeItem<TextViewEditableAdapterDelegate::Item>(kNameItemId, name, localized("add_category_label_title"),
        std::nullopt, true, false, false, true);
    auto iconsItem = makeItem<IconSelectionAdapterDelegate::Item>(kIconsItemId, AllAssets::categoryIconNames(), icon);
    return { SectionItem({ nameItem }, "name"), SectionItem({ iconsItem }, "icons") };
}

void EditCategoryPresenter::attach(EditCategoryView& view)
{
    Presenter::attach(view);
    // Both subjects hold a value from the start, so the combined stream emits at once on
    // subscription and then again on every keystroke or icon tap, each time with the latest pair.
    auto sections = rx::combineLatest(nameSubject, selectedIconSubject,
        [](const std::string& name, const std::string& icon) { return makeSections(name, icon); });
    run(
        sections,
        [this](const std::vector<SectionItem>& list) {
            // The rows are skipped when the view has gone or its adapter has no data source yet.
            if (this->view())
                if (auto* source = this->view()->adapter().dataSource())
                    source->update(list, true);
        },
        [this](const rx::Error& error) {
            if (this->view())
                this->view()->showError(error.message());
        });
}

void EditCategoryPresenter::setCategory(std::optional<Category> edited)
{
    category = std::move(edited);
    // The cursor waits in the name, new or stored, as the form opens.
    if (view())
        view()->focusItem(kNameItemId);
    // Create mode stops here and leaves both subjects as they are, so the name starts empty and no
    // icon is chosen.
    if (!category)
        return;
    nameSubject.onNext(category->localizedName(m_settings.nativeLanguage()));
    // A short stored icon ("csv") is preselected in the form the grid lists; an icon in neither
    // form leaves the choice to the learner.
    std::string icon;
    if (category->customIcon)
        icon = AllAssets::listedIconName(*category->customIcon);
    else if (category->id)
        icon = CategoriesAssets::iconName(*category->id).value_or("");
    // With no icon found, the subject keeps its earlier value, which is empty at first, so save
    // shakes the grid until an icon is tapped.
    if (!icon.empty())
        selectedIconSubject.onNext(icon);
}

void EditCategoryPresenter::save()
{
    // A second tap on save while a request runs does nothing; store clears the flag in both of its
    // callbacks.
    if (m_saving)
        return;
    // What is stored and checked against the other names: no spaces or line breaks at either end.
    const std::string name = StringHelper::trimmed(nameSubject.value());
    // A name made only of spaces trims to empty: the name field shakes and nothing is sent.
    if (name.empty()) {
        if (view())
            if (auto* cell = dynamic_cast<TextViewEditableAdapterDelegateCell*>(view()->adapter().cellForItem(kNameItemId)))
                AnimationUtils::shake(*cell->textView);
        return;
    }
    const std::string icon = selectedIconSubject.value();
    if (icon.empty()) {
        if (view())
            if (auto* cell = dynamic_cast<IconSelectionAdapterDelegateCell*>(view()->adapter().cellForItem(kIconsItemId)))
                AnimationUtils::shake(*cell->collectionView);
        return;
    }
    // Edit mode updates the stored category under its id. Only a new category logs the add event,
    // and that event is logged as soon as the request is sent, before any answer.
    if (category) {
        updateCategory(category->id.value_or(""), name, icon);
        return;
    }
    createCategory(name, icon);
    Analytics::logEvent("category_add_save");
}

void EditCategoryPresenter::createCategory(const std::string& name, const std::string& icon)
{
    store(m_dataRepository.createCategory(name, icon));
}

void EditCategoryPresenter::updateCategory(const std::string& categoryId, const std::string& name, const std::string& icon)
{
    store(m_dataRepository.updateCategory(categoryId, name, icon));
}

void EditCategoryPresenter::store(rx::Single<Category> request)
{
    // The flag is set before the request starts and cleared on both success and failure, so after
    // an error the learner can save again with the same values.
    m_saving = true;
    run(
        request,
        [this](const Category& saved) {
            m_saving = false;
            if (view())
                view()->categorySaved(saved);
        },
        [this](const rx::Error& error) {
            m_saving = false;
            if (view())
                view()->showError(error.message());
        });
}
