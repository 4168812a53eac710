/*
 * Builds and updates the word list's rows. load stores the choices and shows a single loading row.
 * It then runs the custom-categories query, keeps the categories that have an id and a
 * native-language name, and chains the cards query. The pair fills customCategories, words and the
 * published row list. Every later action (revealing a translation, marking known, resetting,
 * editing, removing) copies the current list out of wordItemsSubject, changes the copy and
 * publishes it whole. The observer set up in load turns each published list into the export
 * section followed by the word section.
 */
#include "words/WordListPresenter.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/ButtonRows.h"
#include "ui/LayoutRows.h"
#include "words/WordReviewAdapterDelegate.h"

#include <algorithm>
#include <set>

namespace {

// Null for any row that is not a word row, or whose payload holds something other than a
// WordCardDataPtr. The pointer points into the row's payload, so it lives only as long as the row.
const WordCardDataPtr* cardOf(const ListItem& item)
{
    auto* row = dynamic_cast<const WordReviewAdapterDelegate::Item*>(&item);
    return row ? std::any_cast<WordCardDataPtr>(&row->payload) : nullptr;
}

// Empty when there is no card, the card is null, it has no word, or the word has no id.
std::optional<int64_t> wordIdOf(const ListItem& item)
{
    const WordCardDataPtr* card = cardOf(item);
    if (!card || !*card || !(*card)->word)
        return std::nullopt;
    return (*card)->word->id;
}

} // namespace

// The repository is held by reference and must outlive the presenter.
WordListPresenter::WordListPresenter(DataRepository& dataRepository, NativeLanguage nativeLang)
    : m_dataRepository(dataRepository)
    , m_nativeLang(nativeLang)
{
}

WordListPresenter::WordListPresenter()
    : WordListPresenter(RepositoryDI::dataRepository(), SettingsDI::settingsDefaults().nativeLanguage())
{
}

std::vector<SectionItem> WordListPresenter::loadingSections()
{
    std::vector<SectionItem> sections;
    // A single row inside the "loading" section, shown until the first load succeeds and stays
    // after a failed one.
    sections.emplace_back(std::vector<ListItemPtr> { ::makeItem<LoadingAdapterDelegate::Item>("loading") }, "loading");
    return sections;
}

std::vector<SectionItem> WordListPresenter::loadedSections(const std::vector<ListItemPtr>& rows)
{
    std::vector<SectionItem> sections;
    // The export row carries id kPrintId; onItemClick uses that id to recognise it. It sits in its
    // own "menu" section above the words.
    sections.emplace_back(std::vector<ListItemPtr> { ::makeItem<ButtonAdapterDelegate::Item>(kPrintId, localized("Экспортировать в PDF"),
                              ButtonRowOptions { .disclosureIndicator = true }) },
        "menu");
    sections.emplace_back(rows, "words");
    return sections;
}

rx::Single<std::vector<Category>> WordListPresenter::loadCustomCategories() const
{
    DataRepository::CategoriesOptions options;
    // Standard categories are excluded, so only the learner's own categories can become copy
    // targets.
    options.includeStandard = false;
    return m_dataRepository.getCategories(options);
}

rx::Single<std::vector<WordCardDataPtr>> WordListPresenter::loadCards(WordListOrder order) const
{
    // Missing category ids become an empty list. Random maps to the repository's random order;
    // every other value maps to alphabetical.
    return m_dataRepository.getBrowseWords(std::nullopt, wordStatuses, selectedCategoryIds.value_or(std::vector<std::string>()),
        order == WordListOrder::Random ? BrowseWordsOrder::Random : BrowseWordsOrder::Alphabetical, false, WordCardMode::Recognition);
}

void WordListPresenter::load(WordListTranslationMode mode, WordListOrder order, std::vector<WordStatus> statuses,
    std::vector<std::string> categoryIds)
{
    // Kept so the presenter records the choices of the last load.
    showTranslationMode = mode;
    wordStatuses = std::move(statuses);
    selectedCategoryIds = std::move(categoryIds);
    if (view())
        view()->showSections(loadingSections());

    // Only ShowOnClick starts rows with the translation hidden; every other mode shows it.
    const bool hidden = mode == WordListTranslationMode::ShowOnClick;
    const NativeLanguage language = m_nativeLang;
    // Both queries are built here, on the main thread; the background work touches nothing of the
    // presenter. A failed load is logged and leaves the loading rows.
    auto cardsQuery = loadCards(order);
    // flatMap starts the cards query only after the categories arrive, so a failure in either
    // query reaches the single error handler below.
    auto loaded = loadCustomCategories().flatMap([cardsQuery, language](const std::vector<Category>& categories) {
        std::vector<Category> named;
        for (const Category& category : categories)
            if (category.id && !category.localizedName(language).empty())
                named.push_back(category);
        return cardsQuery.map([named](const std::vector<WordCardDataPtr>& cards) { return std::make_pair(named, cards); });
    });
    run(
        loaded,
        [this, hidden](const std::pair<std::vector<Category>, std::vector<WordCardDataPtr>>& result) {
            customCategories = result.first;
            words.clear();
            std::vector<ListItemPtr> rows;
            for (const WordCardDataPtr& card : result.second) {
                // Cards without a word or an id are skipped. This keeps words and rows in step,
                // and gives every row an id for replaceRow and removeWords.
                if (!card || !card->word || !card->word->id)
                    continue;
                words.push_back(*card->word);
                rows.push_back(makeItem(card, hidden));
            }
            // Set before publishing so the observer below accepts this list. A BehaviorSubject
            // replays its latest value to a new observer, so a list published before the observe
            // call is still shown.
            m_loaded = true;
            wordItemsSubject.onNext(std::move(rows));
        },
        [](const rx::Error& error) { logFailure("loading", error.message()); });

    // Every published list is shown, an empty one too (the export row and no words); only the
    // starting value, before anything was loaded, is not.
    observe(wordItemsSubject.asObservable(), [this](const std::vector<ListItemPtr>& rows) {
        // Until a load succeeds, only the subject's initial empty list exists, and the loading row
        // stays.
        if (m_loaded && view())
            view()->showSections(loadedSections(rows));
    });
}

ListItemPtr WordListPresenter::makeItem(const WordCardDataPtr& card, bool translationHidden) const
{
    const Word& word = *card->word;
    platform::kit::TextAttributes attributes;
    attributes.color = ColorScheme::textNormal();
    // The row id is "word_" plus the word's id; word 42 gives "word_42". showTranslation matches
    // rows on this id. The card is stored as the payload for later actions.
    return ::makeItem<WordReviewAdapterDelegate::Item>("word_" + std::to_string(word.id.value_or(0)),
        platform::kit::AttributedText(word.word(), attributes), word.translation(m_nativeLang), translationHidden,
        ColorScheme::lookup(WordStatusHelper::statusColorName(WordStatusHelper::wordStatus(word))), std::any(card));
}

void WordListPresenter::onItemClick(const ListItem& item)
{
    const WordCardDataPtr* card = cardOf(item);
    // Among rows without a card, only a non-word row with id "print" acts. This excludes a word
    // row whose payload lacks a card. The loading row does nothing.
    if (!card) {
        if (!dynamic_cast<const WordReviewAdapterDelegate::Item*>(&item) && item.id == kPrintId)
            printWords();
        return;
    }
    if (!*card || !(*card)->word || !view())
        return;
    // Copy targets are the custom categories the word is not already in. With custom A, B and C
    // and the word in B, the sheet offers A and C.
    std::set<std::string> own;
    for (const Category& category : (*card)->allWordCategories)
        if (category.id)
            own.insert(*category.id);
    std::vector<Category> targets;
    for (const Category& category : customCategories)
        if (category.id && !own.count(*category.id))
            targets.push_back(category);
    view()->showWordActions(*(*card)->word, targets);
}

void WordListPresenter::printWords()
{
    if (view())
        view()->openPrint(words);
}

void WordListPresenter::showTranslation(const ListItem& item)
{
    const WordCardDataPtr* card = cardOf(item);
    if (!card || !*card || !(*card)->word)
        return;
    // Works on a copy of the current list. The matching row is rebuilt with its translation shown,
    // and the list is published even when no row matched.
    auto rows = wordItemsSubject.value();
    auto found = std::find_if(rows.begin(), rows.end(), [&item](const ListItemPtr& row) { return row->id == item.id; });
    if (found != rows.end())
        *found = makeItem(*card, false);
    wordItemsSubject.onNext(std::move(rows));
}

bool WordListPresenter::replaceRow(const Word& word, std::optional<bool> translationHidden)
{
    // Without an id no row can match, so nothing changes.
    if (!word.id)
        return false;
    auto rows = wordItemsSubject.value();
    for (ListItemPtr& row : rows) {
        if (wordIdOf(*row) != word.id)
            continue;
        // wordIdOf matched, so this row has a non-null card.
        const WordCardDataPtr& old = *cardOf(*row);
        // The new card takes the old card's mode and category lists. The standard and custom flags
        // are recomputed from allWordCategories, where isCustom 0 marks a standard category.
        auto card = std::make_shared<WordCardData>(word, old->cardMode, old->categoriesToShowOnCard, old->allWordCategories, old->selectionVariants);
        card->hasStandardCategories = std::any_of(old->allWordCategories.begin(), old->allWordCategories.end(),
            [](const Category& category) { return category.isCustom == 0; });
        card->hasCustomCategories = std::any_of(old->allWordCategories.begin(), old->allWordCategories.end(),
            [](const Category& category) { return category.isCustom != 0; });
        // The cast holds because only word rows carry cards. An absent argument keeps whether the
        // row's translation was hidden.
        const bool hidden = translationHidden.value_or(static_cast<const WordReviewAdapterDelegate::Item&>(*row).translationHidden);
        row = makeItem(card, hidden);
        // Publishes only when a row matched; otherwise returns false and publishes nothing.
        wordItemsSubject.onNext(std::move(rows));
        return true;
    }
    return false;
}

void WordListPresenter::finishAction()
{
    if (view())
        view()->showActionSucceeded();
}

void WordListPresenter::logFailure(const char* action, const std::string& message)
{
    // For example, "word list: removing failed: " followed by the error's message.
    platform::log(std::string("word list: ") + action + " failed: " + message);
}

void WordListPresenter::markAlreadyKnown(const Word& word)
{
    // The row takes the status the answer gave the word, as after a reset.
    run(
        m_dataRepository.markWordKnown(word),
        [this](const WordWithLogsIds& result) {
            // The row takes the word the repository returned, keeping its translation state.
            replaceRow(result.word, std::nullopt);
            finishAction();
        },
        [](const rx::Error& error) { logFailure("marking as known", error.message()); });
}

void WordListPresenter::resetProgress(const Word& word, bool startLearning)
{
    // A word without an id is ignored, with no success flash.
    if (!word.id)
        return;
    run(
        m_dataRepository.resetWord(*word.id, startLearning),
        [this](const Word& reloaded) {
            replaceRow(reloaded, std::nullopt);
            finishAction();
        },
        [](const rx::Error& error) { logFailure("resetting", error.message()); });
}

void WordListPresenter::copyWords(std::vector<int64_t> wordIds, const std::string& categoryId)
{
    // Copying changes no row; success only flashes.
    run(
        m_dataRepository.copyWordsToCategory(std::move(wordIds), categoryId), [this] { finishAction(); },
        [](const rx::Error& error) { logFailure("copying", error.message()); });
}

void WordListPresenter::removeWords(std::vector<int64_t> wordIds)
{
    // The ids are taken into a set before wordIds is moved into the query, because the success
    // handler needs them.
    const std::set<int64_t> removed(wordIds.begin(), wordIds.end());
    run(
        m_dataRepository.removeWordsFromCategories(std::move(wordIds), std::nullopt),
        [this, removed] {
            auto rows = wordItemsSubject.value();
            // Rows with no word id are kept.
            std::erase_if(rows, [&removed](const ListItemPtr& row) {
                auto id = wordIdOf(*row);
                return id && removed.count(*id);
            });
            // The export must not bring back what the learner removed.
            std::erase_if(words, [&removed](const Word& word) { return word.id && removed.count(*word.id); });
            // Publishes the shortened list, then flashes success.
            wordItemsSubject.onNext(std::move(rows));
            finishAction();
        },
        [](const rx::Error& error) { logFailure("removing", error.message()); });
}

void WordListPresenter::onWordEdited(const Word& word)
{
    // An edited word's row always shows its translation afterwards.
    replaceRow(word, false);
}
