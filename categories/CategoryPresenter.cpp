/*
 * Drives one category screen: a BehaviorSubject of reload requests, whose initial true makes
 * attach start the first read, feeds a flatMapLatest that reads the copy targets and the word list
 * off the main thread and, back on it, stores both and rebuilds every section through the view.
 * The word list is a shared_ptr that is replaced whole, and each word row's payload aliases into
 * it, so rows keep the list alive without copying words. Selected ids and multi-select mode live
 * here; a toggle redraws one row instead of rebuilding. Each repository operation goes through
 * run, and on success it pushes a reload request or adjusts the cached list, then flashes the
 * success mark.
 */
#include "categories/CategoryPresenter.h"

#include "categories/CategoryWordAdapterDelegate.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/UiCacheDefaults.h"
#include "learning/rules/WordStatus.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Shutdown.h"
#include "platform/base/Text.h"
#include "platform/rx/Combine.h"
#include "platform/rx/Rx.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The first user-perceived character in upper case, the rest unchanged (Cyrillic titles too).
std::string upperFirst(const std::string& text)
{
    // Splitting into graphemes keeps a first letter of several bytes, or one with combining marks,
    // whole when it is upper-cased; substr at that grapheme's byte size keeps the rest of the text
    // unchanged.
    const auto parts = platform::text::graphemes(text);
    // Empty text has no first grapheme and comes back as it is.
    if (parts.empty())
        return text;
    return platform::text::uppercase(parts.front()) + text.substr(parts.front().size());
}

// Used only to choose the Default order's title; every other id gets the plain default title.
bool isTopList(const std::string& id)
{
    return id == "top100" || id == "top1000" || id == "top2000" || id == "top3000" || id == "top4000";
}

} // namespace

CategoryPresenter::CategoryPresenter(Category category, DataRepository& dataRepository, SettingsDefaults& settings, UiCacheDefaults& uiCache)
    : category(std::move(category))
    , lang(settings.nativeLanguage())
    , reviewCardMode(settings.reviewWordCardMode())
    , m_dataRepository(dataRepository)
    , m_uiCache(uiCache)
{
}

// Custom categories start newest first; all others start in the Default order.
CategoryWordOrder CategoryPresenter::defaultOrder() const { return isCustom() ? CategoryWordOrder::NewestFirst : CategoryWordOrder::Default; }

// The order stored for this category id in the UI cache, or defaultOrder when nothing is stored.
CategoryWordOrder CategoryPresenter::currentOrder() const { return m_uiCache.categoryWordOrder(categoryId(), defaultOrder()); }

std::vector<CategoryWordOrder> CategoryPresenter::orders() const
{
    using O = CategoryWordOrder;
    // NewestFirst is offered only to custom categories, the only ones that default to it.
    if (isCustom())
        return { O::Default, O::NewestFirst, O::Alphabetical, O::ByStatus };
    return { O::Default, O::Alphabetical, O::ByStatus };
}

std::string CategoryPresenter::orderTitle(CategoryWordOrder order) const
{
    switch (order) {
    case CategoryWordOrder::Default:
        return localized(isTopList(categoryId()) ? "category_word_order_option_frequent_first" : "category_word_order_option_default");
    case CategoryWordOrder::NewestFirst: return localized("category_word_order_option_newest_first");
    case CategoryWordOrder::Alphabetical: return localized("category_word_order_option_alphabetical");
    case CategoryWordOrder::ByStatus: return localized("category_word_order_option_by_status");
    }
    // Reached only if order holds a value outside the four cases above.
    return "";
}

// What the rows of one build share: the clock's time, the status colours and the status texts,
// each looked up once instead of once per word (a category may hold hundreds of thousands).
class CategoryPresenter::WordRowTexts {
public:
    // The time is read once, so every row of one build computes its status against the same
    // instant.
    explicit WordRowTexts(LearningWordCardMode reviewMode)
        : m_reviewMode(reviewMode)
        , m_now(platform::currentClock().unixSeconds())
    {
    }

    const platform::kit::Color& color(WordStatus status)
    {
        // Slots are indexed by the status's raw value in an array of kWordStatusAllCases.size()
        // entries, and each is filled on first use; later rows with that status reuse the colour.
        auto& slot = m_colors[size_t(rawValue(status))];
        if (!slot)
            slot = ColorScheme::lookup(WordStatusHelper::statusColorName(status));
        return *slot;
    }

    const std::string& statusText(const Word& word)
    {
        const auto text = WordStatusHelper::categoryStatus(word, m_reviewMode, m_now);
        // Words that share a text key and number share one localized string, so localizedText runs
        // once per distinct pair rather than once per word.
        auto key = std::make_pair(text.key, text.number);
        auto found = m_texts.find(key);
        if (found == m_texts.end())
            found = m_texts.emplace(key, WordStatusHelper::localizedText(text)).first;
        return found->second;
    }

private:
    LearningWordCardMode m_reviewMode;
    int64_t m_now;
    std::array<std::optional<platform::kit::Color>, kWordStatusAllCases.size()> m_colors;
    // The category line has a number argument at most.
    std::map<std::pair<std::string_view, std::optional<int64_t>>, std::string> m_texts;
};

// The aliasing constructor shares ownership of the whole list while pointing at one element, so a
// row keeps the list alive. Membership is decided by address range; the empty check avoids
// comparing against data() of an empty vector.
std::shared_ptr<const Word> CategoryPresenter::sharedWord(const Word& word) const
{
    // A word of the list is shared with it; any other is copied.
    if (words && !words->empty() && &word >= words->data() && &word < words->data() + words->size())
        return std::shared_ptr<const Word>(words, &word);
    return std::make_shared<const Word>(word);
}

// For a single row, such as a selection toggle: a fresh WordRowTexts reads the clock and status
// texts anew.
ListItemPtr CategoryPresenter::makeWordItem(const Word& word, bool selected) const
{
    WordRowTexts texts(reviewCardMode);
    return makeWordItem(word, selected, texts);
}

ListItemPtr CategoryPresenter::makeWordItem(const Word& word, bool selected, WordRowTexts& texts) const
{
    const auto status = WordStatusHelper::wordStatus(word);
    // The row id is "wrd_" plus the word id, or 0 without one; the view controller finds rows by
    // this same format when it jumps to a word.
    return makeItem<CategoryWordAdapterDelegate::Item>("wrd_" + std::to_string(word.id.value_or(0)),
        CategoryWordAdapterDelegate::Item::Fields { .statusColor = texts.color(status),
            .statusText = texts.statusText(word),
            .word = word.word(),
            .translation = word.translation(lang),
            .isSelected = selected,
            .payload = sharedWord(word) });
}

// Sections in order: category buttons, word buttons, then either the order row and the word rows
// or the empty hint. The view refers to the "words" section by its id when it replaces a single
// row.
std::vector<SectionItem> CategoryPresenter::makeSections() const
{
    const bool custom = isCustom();
    const bool hasWords = words && !words->empty();
    auto button = [](const char* id, const char* key, const char* image) {
        return makeItem<ButtonAdapterDelegate::Item>(id, localized(key), ButtonRowOptions { .imageName = std::string(image) });
    };
    std::vector<ListItemPtr> categoryButtons;
    // Reset is offered for every category; edit, clear and delete only for custom ones.
    categoryButtons.push_back(button("category_reset", "custom_category_menu_reset_progress", "ic_reset"));
    if (custom) {
        categoryButtons.push_back(button("category_edit", "custom_category_menu_edit", "ic_edit"));
        categoryButtons.push_back(button("category_clear", "custom_category_menu_clear", "ic_cancel"));
        categoryButtons.push_back(button("category_delete", "custom_category_menu_delete", "ic_delete"));
    }
    std::vector<ListItemPtr> wordButtons;
    wordButtons.push_back(button("words_add", "add_word_btn", "ic_add"));
    wordButtons.push_back(button("words_import", "import_words_btn", "ic_add_square"));
    // Export appears only for a custom category that has words.
    if (custom && hasWords)
        wordButtons.push_back(button("words_export", "category_share", "ic_share"));

    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(categoryButtons), "category_buttons");
    sections.emplace_back(std::move(wordButtons), "word_buttons");
    if (hasWords) {
        std::vector<ListItemPtr> order;
        order.push_back(makeItem<SelectAdapterDelegate::Item>("category_word_order", localized("category_word_order"),
            upperFirst(orderTitle(currentOrder())), std::string("ic_order")));
        sections.emplace_back(std::move(order), "words_order", localized("category_section_words"));
        std::vector<ListItemPtr> rows;
        rows.reserve(words->size());
        // One cache for the whole loop, so colours and texts are looked up per distinct status,
        // not per word.
        WordRowTexts texts(reviewCardMode);
        for (const auto& word : *words)
            rows.push_back(makeWordItem(word, word.id && selectedWordsIds.contains(*word.id), texts));
        sections.emplace_back(std::move(rows), "words");
    } else {
        auto space = [](const char* id) {
            return makeItem<SpaceAdapterDelegate::Item>(id, 16, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false);
        };
        std::vector<ListItemPtr> hint;
        hint.push_back(space("no_words_space_1"));
        hint.push_back(makeItem<TextAdapterDelegate::Item>("no_words", Fonts::mediumText(), localized("category_empty_hint"), std::nullopt,
            ColorScheme::textLight(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Left, 24, 24, false));
        hint.push_back(space("no_words_space_2"));
        sections.emplace_back(std::move(hint), "no_words");
    }
    return sections;
}

void CategoryPresenter::attach(CategoryView& view)
{
    Presenter::attach(view);
    // A plain pointer to the repository is captured, so the background lambda needs no reference
    // to the presenter.
    DataRepository* repository = &m_dataRepository;
    // Read on the main thread when a load starts, so the background work sees plain values.
    auto loads = reloadSkipCacheSubject.asObservable().flatMapLatest([this, repository](const bool& skip) {
        // true drops the cached list so it is read again; false, sent after removeWords, keeps the
        // already filtered list and reads nothing.
        if (skip)
            words.reset();
        // Copy targets are read once: after the first success they are cached and replayed with
        // just. The query leaves out standard categories and this one.
        auto targets = categoriesToCopyTo
            ? rx::Single<std::vector<Category>>::just(*categoriesToCopyTo)
            : repository->getCategories({ .includeStandard = false, .excludedIds = { categoryId() } });
        // The list read is shared as it is, without a copy.
        auto list = words ? rx::Single<WordList>::just(words)
                          : rx::Single<WordList>::fromCallable([repository, id = categoryId(), order = currentOrder()] {
                                return WordList(std::make_shared<const std::vector<Word>>(repository->selectCategoryWords(id, order)));
                            });
        // The spinner is requested only when a database read will actually happen.
        if (!words && this->view())
            this->view()->setLoading(true);
        // A failed load is logged and keeps the list on screen; the next change loads again. One
        // given up because the program is ending is logged the same way and shows nothing.
        // `this` owns the subscription (observe below), so it is alive when the error arrives.
        return inBackgroundToMainLoop(rx::zip(targets.asObservable(), list.asObservable()))
            .doOnError([this](const rx::Error& error) {
                platform::log(std::string("Category: ") + error.message());
                if (this->view())
                    this->view()->setLoading(false);
            })
            .onErrorComplete();
    });
    observe(
        loads,
        [this](const std::tuple<std::vector<Category>, WordList>& result) {
            // Both results are cached before the rebuild, which reads them.
            categoriesToCopyTo = std::get<0>(result);
            words = std::get<1>(result);
            if (this->view())
                this->view()->setLoading(false);
            rebuildFromCache();
        },
        [](const rx::Error& error) { platform::log(std::string("Category: ") + error.message()); });
}

void CategoryPresenter::rebuildFromCache()
{
    if (!view())
        return;
    // The view learns whether this is the first build, exactly once.
    const bool first = !setSectionsWasCalled;
    setSectionsWasCalled = true;
    // Whether copy targets and words exist decides which multi-select buttons the view offers.
    view()->setSections(makeSections(), categoriesToCopyTo && !categoriesToCopyTo->empty(), words && !words->empty(), first);
}

void CategoryPresenter::failed(const std::string& message)
{
    platform::log("Category: " + message);
    // Given up because the program is ending: nobody to tell.
    if (view() && !platform::isShuttingDown())
        view()->showError(message);
}

void CategoryPresenter::onItemClick(const ListItem& item)
{
    if (!view())
        return;
    // A word row tap toggles selection in multi-select mode and otherwise opens the word's
    // actions; a word without an id cannot be selected.
    if (auto* row = dynamic_cast<const CategoryWordAdapterDelegate::Item*>(&item)) {
        const Word* word = row->wordPayload();
        if (!word)
            return;
        if (isMultiSelectMode) {
            if (word->id)
                toggleWordSelection(*word->id);
        } else {
            view()->showWordActions(*word);
        }
        return;
    }
    const std::string& id = item.id;
    // Other rows are dispatched by the ids given in makeSections; the destructive ones ask for
    // confirmation first and run only on its action.
    if (id == "category_reset")
        view()->confirm("custom_category_menu_reset_progress", "custom_category_reset_progress_question", [this] { resetProgress(); });
    else if (id == "category_edit")
        view()->openEditCategory();
    else if (id == "category_clear")
        view()->confirm("custom_category_menu_clear", "custom_category_clear_question", [this] { clearCategory(); });
    else if (id == "category_delete")
        view()->confirm("custom_category_menu_delete", "custom_category_delete_question", [this] { deleteCategory(); });
    else if (id == "category_word_order")
        view()->showWordOrderPicker(orders(), currentOrder());
    else if (id == "words_add") {
        Analytics::logEvent("word_add_fab_click_category");
        view()->openAddWord();
    } else if (id == "words_import") {
        Analytics::logCategoryImportClicked(isCustom());
        view()->openImport();
    } else if (id == "words_export")
        view()->openExport();
}

void CategoryPresenter::toggleWordSelection(int64_t wordId)
{
    // erase returns 0 when the id was absent, so it is inserted instead. Example: with {5},
    // toggling 5 leaves {} and turns multi-select off; toggling 7 then gives {7} and turns it on.
    if (!selectedWordsIds.erase(wordId))
        selectedWordsIds.insert(wordId);
    const bool on = !selectedWordsIds.empty();
    // The view is told only when the mode actually flips, not on every toggle.
    if (on != isMultiSelectMode) {
        isMultiSelectMode = on;
        if (view())
            view()->setMultiSelectMode(on);
    }
    // Only the toggled row changes: rebuilding thousands of rows for one tick would stall the tap.
    // A word that is not listed has no row: only the selection changes.
    if (!view() || !setSectionsWasCalled || !words)
        return;
    // Linear search by id; a word not in the current list gets no row update.
    auto word = std::find_if(words->begin(), words->end(), [&](const Word& w) { return w.id == wordId; });
    if (word != words->end())
        view()->updateWordRow(makeWordItem(*word, selectedWordsIds.contains(wordId)));
}

void CategoryPresenter::exitMultiSelectMode()
{
    selectedWordsIds.clear();
    isMultiSelectMode = false;
    if (view())
        view()->setMultiSelectMode(false);
}

void CategoryPresenter::showCopyToCategorySheet()
{
    if (categoriesToCopyTo && view())
        view()->showCopyToCategorySheet(*categoriesToCopyTo);
}

// Each operation below runs bound to the presenter, so its `this` captures end with it. On failure
// nothing cached or selected changes and no mark shows.

void CategoryPresenter::markWordKnown(const Word& word)
{
    // Success re-reads the list from the database, so the row shows the new status.
    run(
        m_dataRepository.markWordKnown(word), [this] { reloadSkipCacheSubject.onNext(true); },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::resetWord(const Word& word, bool learn)
{
    // A word without an id cannot be addressed in the repository, so nothing runs.
    if (!word.id)
        return;
    run(
        m_dataRepository.resetWord(*word.id, learn), [this](const Word&) { reloadSkipCacheSubject.onNext(true); },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::copyWords(std::vector<int64_t> wordIds, const std::string& targetId)
{
    run(
        m_dataRepository.copyWordsToCategory(std::move(wordIds), targetId),
        [this] {
            // Copying does not change this category's words, so nothing reloads; only the
            // selection ends.
            if (isMultiSelectMode)
                exitMultiSelectMode();
            if (view())
                view()->flashSuccess();
        },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::removeWords(std::vector<int64_t> wordIds)
{
    // The ids go into a set before the vector is moved into the repository call, because the
    // success lambda needs them afterwards.
    std::set<int64_t> removed(wordIds.begin(), wordIds.end());
    run(
        m_dataRepository.removeWordsFromCategories(std::move(wordIds), std::vector<std::string> { categoryId() }),
        [this, removed] {
            if (words) {
                // A new vector is built rather than erasing in place, so rows still pointing into
                // the old list keep valid words.
                auto kept = std::make_shared<std::vector<Word>>();
                std::copy_if(words->begin(), words->end(), std::back_inserter(*kept),
                    [&](const Word& w) { return !(w.id && removed.contains(*w.id)); });
                words = std::move(kept);
            }
            exitMultiSelectMode();
            // false reuses the filtered list: the rows are rebuilt without a database read or a
            // spinner.
            reloadSkipCacheSubject.onNext(false);
            if (view())
                view()->flashSuccess();
        },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::resetProgress()
{
    Analytics::logCategoryResetProgress(isCustom());
    // The listed words are read again from the database, so a reset while the list reloads still
    // resets every word of the category.
    DataRepository* repository = &m_dataRepository;
    // The words are read from the database instead of the cached list; an empty category skips
    // resetWords and succeeds with the empty list.
    auto reset = m_dataRepository.getCategoryWords(categoryId(), currentOrder()).flatMap([repository](const std::vector<Word>& list) {
        if (list.empty())
            return rx::Single<std::vector<Word>>::just(list);
        return repository->resetWords(list);
    });
    run(
        reset,
        [this](const std::vector<Word>&) {
            reloadSkipCacheSubject.onNext(true);
            if (view())
                view()->flashSuccess();
        },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::clearCategory()
{
    Analytics::logCategoryClear(isCustom());
    run(
        m_dataRepository.clearCategory(categoryId()),
        [this] {
            exitMultiSelectMode();
            reloadSkipCacheSubject.onNext(true);
            if (view())
                view()->flashSuccess();
        },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::deleteCategory()
{
    Analytics::logCategoryRemove(isCustom());
    run(
        m_dataRepository.deleteCategory(categoryId()),
        [this] {
            Analytics::logCategoryRemove(isCustom());
            // The screen closes only after the success mark has been shown.
            if (view())
                view()->flashSuccess([view = view()] { view->close(); });
        },
        [this](const rx::Error& e) { failed(e.message()); });
}

void CategoryPresenter::setWordOrder(CategoryWordOrder order)
{
    // The order in force already: nothing to store or read.
    if (order == currentOrder())
        return;
    // The order is stored first, because the reload reads currentOrder; true discards the cached
    // list, which is still in the old order.
    m_uiCache.setCategoryWordOrder(categoryId(), order);
    reloadSkipCacheSubject.onNext(true);
}
