/*
 * Builds the sections of a category list and hands them to its view, keeping the shown selection
 * in step with the database. attach wires three streams. A change of UI language marks texts stale
 * and asks for a refresh. Refreshes wait until the shared hold count falls to zero, and each one
 * then loads the categories in the background. Every load is paired with the selected-id set and
 * rendered. A selection toggle writes to the repository and then updates that set, which
 * re-renders the last load without loading again.
 */
#include "categories/CategoriesPresenter.h"

#include "categories/AllAssets.h"
#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"

#include <cmath>

namespace {

// The number of holds kept.
rx::BehaviorSubject<int>& loadHolds()
{
    // One counter shared by every presenter; it starts at zero, so nothing is held back unless
    // holdLoads is called.
    static rx::BehaviorSubject<int> holds { 0 };
    return holds;
}

} // namespace

CategoriesPresenter::LoadHold CategoriesPresenter::holdLoads()
{
    // The count rises before the hold is handed out. The hold owns no object, only a deleter that
    // lowers the count when the last copy of the shared pointer goes. Two holds taken together
    // both have to go before the count is back at 0.
    loadHolds().onNext(loadHolds().value() + 1);
    return LoadHold(nullptr, [](void*) { loadHolds().onNext(loadHolds().value() - 1); });
}

CategoriesPresenter::CategoriesPresenter(DataRepository& dataRepository, SettingsDefaults& settings, Options options)
    : allowSelection(options.allowSelection)
    , allowsAddCategories(options.allowsAddCategories)
    , m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

std::string CategoriesPresenter::percentText(double progress)
{
    // The fraction is dropped, not rounded: 0.429 gives 42 and "42 %", while 0.009 gives 0 and so
    // an empty text.
    const auto percent = static_cast<long long>(std::trunc(progress * 100));
    if (percent == 0)
        return "";
    return std::to_string(percent) + " %";
}

ListItemPtr CategoriesPresenter::makeCategoryItem(const Category& category, const std::set<std::string>& selectedIds,
    NativeLanguage language) const
{
    const std::string id = category.id.value_or("");
    // The row id carries the language, so after a language change every row counts as a new row. A
    // category without an id gets "cat__" followed by the language.
    return makeItem<CategoryAdapterDelegate::Item>("cat_" + id + "_" + rawValue(language),
        CategoryAdapterDelegate::Item::Fields { .title = category.localizedName(language),
            .wordsCount = category.wordsCount,
            .iconName = AllAssets::categoryIconName(category),
            .selectionType = allowSelection ? CategoryAdapterDelegate::SelectionType::MULTI : CategoryAdapterDelegate::SelectionType::NONE,
            .selected = selectedIds.contains(id),
            .rightText = percentText(category.progress),
            .clickable = true,
            .nested = false,
            .payload = category });
}

std::vector<SectionItem> CategoriesPresenter::buildSections(const std::vector<Category>& categories,
    const std::set<std::string>& selectedIds) const
{
    const NativeLanguage language = m_settings.nativeLanguage();
    std::vector<ListItemPtr> custom;
    std::vector<ListItemPtr> standard;
    // A nonzero isCustom sends a row to the custom list and zero to the standard one; each list
    // keeps the repository's order.
    for (const auto& category : categories)
        (category.isCustom != 0 ? custom : standard).push_back(makeCategoryItem(category, selectedIds, language));

    std::vector<SectionItem> sections;
    std::vector<ListItemPtr> defaults;
    // With adding allowed, the add row heads "custom_words_add" even when there are no custom
    // categories. Otherwise custom rows come first inside the single "default_words" section.
    if (allowsAddCategories) {
        std::vector<ListItemPtr> head;
        head.push_back(
            makeItem<ButtonAdapterDelegate::Item>("add_category", localized("categories_add"), ButtonRowOptions { .imageName = "ic_add" }));
        for (auto& item : custom)
            head.push_back(std::move(item));
        sections.emplace_back(std::move(head), "custom_words_add");
    } else {
        defaults = std::move(custom);
    }
    for (auto& item : standard)
        defaults.push_back(std::move(item));
    sections.emplace_back(std::move(defaults), "default_words");
    return sections;
}

void CategoriesPresenter::attach(CategoriesView& view)
{
    Presenter::attach(view);
    // distinctUntilChanged keeps a repeat of the same language from reloading. The flag makes the
    // next render replace the rows without animation, and the refresh rebuilds the localized
    // names.
    observe(m_settings.uiLanguageSubject().asObservable().distinctUntilChanged(), [this](const UiLanguage&) {
        uiLangChanged = true;
        if (this->view())
            this->view()->updateTexts();
        refreshSubject.onNext(true);
    });

    DataRepository* repository = &m_dataRepository;
    auto selected = selectedCategoryIdsSubject;
    auto refreshes = refreshSubject;
    // Nothing loads while a hold is kept; then every refresh loads. A failed load is logged and
    // leaves the list as it is; the next refresh loads again.
    auto released = loadHolds().asObservable().filter([](const int& holds) { return holds <= 0; }).take(1);
    // refreshSubject starts with a value, so the first load begins as soon as the holds are
    // released. flatMapLatest drops a load that is still running when a newer refresh arrives.
    // onErrorComplete ends only that one load, and the refresh stream keeps running.
    auto loads = released.flatMap([refreshes](const int&) { return refreshes.asObservable(); }).flatMapLatest([repository](const bool&) {
        return inBackgroundToMainLoop(repository->getCategories({ .withWordsCount = true, .withLearnedCount = true }).asObservable())
            .doOnError([](const rx::Error& error) { platform::log(std::string("Categories: ") + error.message()); })
            .onErrorComplete();
    });
    // Each load's categories are paired with the selected set, once at once and again whenever the
    // set changes. The set read from the load is published only when the pairing has switched to
    // this load, so the previous load's categories are never shown again with it.
    using Pair = std::pair<std::vector<Category>, std::set<std::string>>;
    auto pairs = loads.flatMapLatest([selected](const std::vector<Category>& categories) {
        std::set<std::string> ids;
        for (const auto& category : categories)
            if (category.isSelected > 0 && category.id)
                ids.insert(*category.id);
        // The selected subject then replays the set just published. For example, a load with
        // categories 1 and 3 selected first renders with {1, 3}; turning off 3 later renders the
        // same categories with {1}.
        return rx::Observable<std::set<std::string>>::deferred([selected, ids] {
            selected.onNext(ids);
            return selected.asObservable();
        }).map([categories](const std::set<std::string>& current) { return Pair(categories, current); });
    });
    observe(
        pairs,
        [this](const Pair& pair) {
            // The flag is cleared even when no view is attached, so only the first render after a
            // language change skips the animation.
            auto sections = buildSections(pair.first, pair.second);
            if (this->view())
                this->view()->showSections(std::move(sections), uiLangChanged);
            uiLangChanged = false;
        },
        [](const rx::Error& error) { platform::log(std::string("Categories: ") + error.message()); });
}

void CategoriesPresenter::onItemClicked(const ListItem& item)
{
    // When the attached view is not a CategoriesVocabularyView, clicks do nothing.
    auto* vocabulary = dynamic_cast<CategoriesVocabularyView*>(view());
    if (!vocabulary)
        return;
    if (auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(&item)) {
        if (const Category* category = row->category())
            vocabulary->openCategory(*category);
    } else if (dynamic_cast<const ButtonAdapterDelegate::Item*>(&item)) {
        vocabulary->openCreateCategory();
    }
}

void CategoriesPresenter::toggleCategorySelection(const ListItem& item)
{
    auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(&item);
    const Category* category = row ? row->category() : nullptr;
    // Rows without a Category payload, or whose category has no id, are ignored.
    if (!category || !category->id)
        return;
    auto selected = selectedCategoryIdsSubject;
    // The set follows the flag the repository stored, not a local flip. A failed write is logged
    // and leaves the set as it was.
    run(
        m_dataRepository.setCategorySelected(*category->id),
        [selected](const Category& stored) {
            auto ids = selected.value();
            // An isSelected below 1 counts as unselected, which matches the greater-than-zero test
            // used when reading a load.
            if (stored.isSelected < 1)
                ids.erase(stored.id.value_or(""));
            else
                ids.insert(stored.id.value_or(""));
            selected.onNext(ids);
        },
        [](const rx::Error& error) { platform::log(std::string("Categories: ") + error.message()); });
}
