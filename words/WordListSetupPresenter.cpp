/*
 * Drives the word list setup screen. load seeds four subjects from the stored choices and shows a
 * loading row. It then sends each status set through a background query, whose result is combined
 * with the latest translation mode, order and category selection and rendered on the main loop.
 * Each choice handler pushes the new value into its subject and writes it to the defaults, so the
 * screen and the store change together. render keeps the listed categories and the
 * completely-learned flag, which onItemClicked and the status picker read later.
 */
#include "words/WordListSetupPresenter.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"
#include "words/WordListSetupDefaults.h"

#include <algorithm>
#include <tuple>

namespace {

// The order of this table, not the set's order, decides the order of names in wordStatusesText; a
// status missing from it never appears in the text.
const std::vector<std::pair<WordStatus, const char*>>& statusTitleKeys()
{
    static const std::vector<std::pair<WordStatus, const char*>> keys {
        { WordStatus::NEW, "browse_flashcards_word_status_option_new_plural" },
        { WordStatus::NEW_IN_PROGRESS, "browse_flashcards_word_status_option_learning_plural" },
        { WordStatus::LEARNED, "browse_flashcards_word_status_option_learned_plural" },
        { WordStatus::COMPLETELY_LEARNED, "browse_flashcards_word_status_option_completely_learned_plural" },
        { WordStatus::ALREADY_KNOWN, "browse_flashcards_word_status_option_already_known_plural" },
    };
    return keys;
}

using Combined = std::tuple<WordListSetupPresenter::StatusQueryResult, WordListTranslationMode, WordListOrder, std::set<std::string>>;

} // namespace

WordListSetupPresenter::WordListSetupPresenter(DataRepository& dataRepository, WordListSetupDefaults& defaults, NativeLanguage nativeLang)
    : m_dataRepository(dataRepository)
    , m_defaults(defaults)
    , m_nativeLang(nativeLang)
{
}

// The native language is read once here and copied, so this presenter does not see a later change
// of it.
WordListSetupPresenter::WordListSetupPresenter()
    : WordListSetupPresenter(RepositoryDI::dataRepository(), WordListSetupDefaults::shared(), SettingsDI::settingsDefaults().nativeLanguage())
{
}

std::string WordListSetupPresenter::wordStatusesText(const std::set<WordStatus>& statuses)
{
    std::string text;
    // Example: {LEARNED, NEW} gives the new name, then ", ", then the learned name, following the
    // table order.
    for (const auto& [status, key] : statusTitleKeys()) {
        if (!statuses.count(status))
            continue;
        if (!text.empty())
            text += ", ";
        text += localized(key);
    }
    return text;
}

template <class T>
std::string WordListSetupPresenter::titleOf(const std::vector<T>& options, const std::vector<std::string>& titles, T value)
{
    // A value not among the options gives an index equal to options.size(); with titles as long as
    // options that index is out of range, and the result is an empty title.
    const auto at = size_t(std::find(options.begin(), options.end(), value) - options.begin());
    return at < titles.size() ? titles[at] : std::string();
}

rx::Single<WordListSetupPresenter::StatusQueryResult> WordListSetupPresenter::query(const std::set<WordStatus>& statuses) const
{
    const std::vector<WordStatus> list(statuses.begin(), statuses.end());
    DataRepository::CategoriesOptions options;
    options.withWordsCount = true;
    options.statuses = list;
    // An empty status set skips the count query and reports 0 words, while the category and
    // completely-learned queries still run.
    auto total = list.empty() ? rx::Single<int64_t>::just(0) : m_dataRepository.countWordsWithStatuses(list);
    const NativeLanguage language = m_nativeLang;
    // zip waits for all three singles, so any one failure fails the whole result; the
    // completely-learned count ignores the chosen statuses.
    return rx::zip(m_dataRepository.getCategories(options), total, m_dataRepository.countWordsWithStatuses({ WordStatus::COMPLETELY_LEARNED }))
        .map([statuses, language](const std::tuple<std::vector<Category>, int64_t, int64_t>& found) {
            StatusQueryResult result;
            // Only categories named in the native language that hold a matching word are listed.
            for (const Category& category : std::get<0>(found))
                if (category.id && category.wordsCount > 0 && !category.localizedName(language).empty())
                    result.categories.push_back(category);
            result.wordsCount = std::get<1>(found);
            result.completelyLearnedCount = std::get<2>(found);
            // The statuses travel with their counts, so the status row is drawn from the set that
            // produced these numbers, not from a newer set still being queried.
            result.statuses = statuses;
            return result;
        });
}

void WordListSetupPresenter::load()
{
    const auto stored = m_defaults.selectedWordStatuses();
    // Turning the stored list into a set drops any duplicates the stored text may hold.
    wordStatusesSubject.onNext(std::set<WordStatus>(stored.begin(), stored.end()));
    const auto ids = m_defaults.selectedCategoriesIds();
    selectedCategoriesIdsSubject.onNext(std::set<std::string>(ids.begin(), ids.end()));
    showTranslationModeSubject.onNext(m_defaults.showTranslationMode());
    orderSubject.onNext(m_defaults.order());

    // Until the first combined value arrives, the list holds only this single loading row.
    if (view()) {
        std::vector<SectionItem> loading;
        loading.emplace_back(std::vector<ListItemPtr> { makeItem<LoadingAdapterDelegate::Item>("loading") }, "loading");
        view()->showSections(std::move(loading));
    }

    // The pipeline is bound to the attachment, or to the presenter when none is attached: the query
    // closure may hold it. Each query runs on the background queue; a failed one is logged and
    // leaves the screen as it is, and the next choice queries again.
    auto results = wordStatusesSubject.asObservable().flatMapLatest([this](const std::set<WordStatus>& statuses) {
        // flatMapLatest drops the running query when a new status set arrives, so a slow older
        // result cannot overwrite a newer one. Mapping the error to an empty stream ends only that
        // inner query and keeps the outer subscription alive.
        return inBackground(query(statuses).asObservable()).catchError([](const rx::Error& error) {
            platform::log("word list setup: loading the categories failed: " + error.message());
            return rx::Observable<StatusQueryResult>::empty();
        });
    });
    // combineLatest emits only once all four streams have a value, so nothing renders before the
    // first query succeeds. After that, a change to mode, order or selection re-renders with the
    // last result and runs no new query.
    auto combined = toMainLoop(rx::combineLatest(results, showTranslationModeSubject.asObservable(), orderSubject.asObservable(),
        selectedCategoriesIdsSubject.asObservable()));
    observe(combined, [this](const Combined& value) {
        render(std::get<0>(value), std::get<1>(value), std::get<2>(value), std::get<3>(value));
    });
}

void WordListSetupPresenter::render(const StatusQueryResult& result, WordListTranslationMode mode, WordListOrder order,
    const std::set<std::string>& selectedIds)
{
    // Kept so that the select-all toggle in onItemClicked works on the categories that are listed
    // now.
    categories = result.categories;
    hasCompletelyLearned = result.completelyLearnedCount > 0;
    // Ids of categories no longer listed are neither shown nor passed on, but stay stored.
    std::set<std::string> shownIds;
    for (const Category& category : categories)
        if (selectedIds.count(*category.id))
            shownIds.insert(*category.id);
    // The fields above are updated even with no view attached, so later clicks see the current
    // categories.
    if (!view())
        return;
    view()->showSections(buildSections(result.statuses, mode, order, categories, shownIds, result.wordsCount));
    // Example: 3 listed categories and 2 matching words with none selected give a visible but
    // disabled start button; 0 words hide it.
    const bool visible = !categories.empty() && result.wordsCount >= 1;
    const bool enabled = visible && !shownIds.empty();
    // The statuses handed on come from the subject, the latest choice, while the rows used
    // result.statuses from the finished query.
    const auto statuses = wordStatusesSubject.value();
    // The ids go on in the order of the listed categories.
    std::vector<std::string> ids;
    for (const Category& category : categories)
        if (shownIds.count(*category.id))
            ids.push_back(*category.id);
    view()->showState(std::vector<WordStatus>(statuses.begin(), statuses.end()), ids, mode, order, visible, enabled);
}

std::vector<SectionItem> WordListSetupPresenter::buildSections(const std::set<WordStatus>& statuses, WordListTranslationMode mode,
    WordListOrder order, const std::vector<Category>& listed, const std::set<std::string>& shownIds, int64_t wordsCount) const
{
    std::vector<SectionItem> sections;
    std::vector<ListItemPtr> settings;
    // The row ids show_words, show_translation and order are what onItemClicked matches to open
    // the pickers; both places must agree.
    settings.push_back(makeItem<SelectAdapterDelegate::Item>("show_words", localized("browse_flashcards_word_statuses"), wordStatusesText(statuses)));
    settings.push_back(makeItem<SelectAdapterDelegate::Item>("show_translation", localized("Показывать перевод"),
        titleOf(showTranslationModeOptions, showTranslationModeTitles, mode)));
    settings.push_back(makeItem<SelectAdapterDelegate::Item>("order", localized("Порядок слов"), titleOf(orderOptions, orderTitles, order)));
    sections.emplace_back(std::move(settings), "settings");

    // Same test as the start button's visibility; otherwise a single explanatory text row replaces
    // the category section.
    if (!listed.empty() && wordsCount > 0) {
        std::vector<ListItemPtr> rows;
        // Select all is ticked only when every listed category is selected, which works because
        // shownIds holds listed ids only; its count is the total matching words.
        rows.push_back(makeItem<CategoryAdapterDelegate::Item>(kSelectAllId,
            CategoryAdapterDelegate::Item::Fields { .title = localized("browse_flashcards_select_all"), .wordsCount = int(wordsCount),
                .selectionType = CategoryAdapterDelegate::SelectionType::MULTI, .selected = shownIds.size() == listed.size() }));
        for (const Category& category : listed) {
            const std::string id = category.id.value_or(std::string());
            // The row id is the prefix plus the category id, and the bare id rides in payload,
            // which onItemClicked reads to toggle that category.
            rows.push_back(makeItem<CategoryAdapterDelegate::Item>(kCategoryPrefix + id,
                CategoryAdapterDelegate::Item::Fields { .title = category.localizedName(m_nativeLang), .wordsCount = int(category.wordsCount),
                    .iconName = AllAssets::categoryIconName(category), .selectionType = CategoryAdapterDelegate::SelectionType::MULTI,
                    .selected = shownIds.count(id) > 0, .payload = id }));
        }
        sections.emplace_back(std::move(rows), "categories", localized("browse_flashcards_categories_hint"));
    } else {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<TextAdapterDelegate::Item>("no_categories", Fonts::mediumText(), localized("browse_flashcards_no_categories_match_filter"),
            std::nullopt, ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Left, 16, 16, false));
        sections.emplace_back(std::move(rows), "no_categories");
    }
    return sections;
}

void WordListSetupPresenter::onItemClicked(const ListItem& item)
{
    // Only category rows change the selection; every other row opens a picker below.
    if (auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(&item)) {
        std::set<std::string> selection = selectedCategoriesIdsSubject.value();
        if (row->id == kSelectAllId) {
            // Compared as the row shows it: the listed categories that are selected. Selected ids of
            // categories not listed now stay as they are.
            const bool allListedSelected = !categories.empty() && std::all_of(categories.begin(), categories.end(), [&selection](const Category& category) {
                return selection.count(*category.id) > 0;
            });
            // Example: with A and B listed and only A selected, not all are selected, so both are
            // inserted; a second tap removes both.
            for (const Category& category : categories) {
                if (allListedSelected)
                    selection.erase(*category.id);
                else
                    selection.insert(*category.id);
            }
        } else if (const auto* id = std::any_cast<std::string>(&row->payload)) {
            // erase returns 0 when the id was not selected, and the id is then inserted, so each
            // tap flips it.
            if (!selection.erase(*id))
                selection.insert(*id);
        }
        // The subject change re-renders through combineLatest without a new query; the ids are
        // stored in the set's sorted order.
        selectedCategoriesIdsSubject.onNext(selection);
        m_defaults.setSelectedCategoriesIds(std::vector<std::string>(selection.begin(), selection.end()));
        return;
    }
    // The pickers need a view; without one, these taps do nothing.
    if (!view())
        return;
    if (item.id == "show_words")
        view()->showWordStatusSelection(wordStatusesSubject.value(), hasCompletelyLearned);
    else if (item.id == "show_translation")
        view()->showTranslationModePicker(showTranslationModeTitles, showTranslationModeOptions, showTranslationModeSubject.value());
    else if (item.id == "order")
        view()->showOrderPicker(orderTitles, orderOptions, orderSubject.value());
}

void WordListSetupPresenter::onStatusesSelected(const std::set<WordStatus>& statuses)
{
    // A new set starts a new background query and is stored at once, before that query ends. An
    // empty set shows the no-categories row now and reads back as [LEARNED] next time.
    wordStatusesSubject.onNext(statuses);
    m_defaults.setSelectedWordStatuses(std::vector<WordStatus>(statuses.begin(), statuses.end()));
}

void WordListSetupPresenter::onTranslationModeSelected(WordListTranslationMode mode)
{
    // Only re-renders with the last query result; no query runs.
    showTranslationModeSubject.onNext(mode);
    m_defaults.setShowTranslationMode(mode);
}

void WordListSetupPresenter::onOrderSelected(WordListOrder order)
{
    // Like the translation mode, this re-renders from the last result and stores the choice.
    orderSubject.onNext(order);
    m_defaults.setOrder(order);
}
