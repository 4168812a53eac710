/*
 * Holds the browse setup's choices for one mode, loads from the repository the categories and word
 * counts that match the chosen statuses, and turns all of it into the setup list's sections. load
 * reads every stored value for the mode, then starts query. Each delivered result replaces
 * categories and counts, sets loaded and calls render, which does nothing until then. Every user
 * action changes a member field, writes it at once to the defaults and re-renders. Only a change
 * of statuses queries again, because the listed categories and counts depend on them. The view's
 * dialogs and pickers answer through the on...Selected methods.
 */
#include "study/BrowseFlashcardsSetupPresenter.h"

#include "categories/AllAssets.h"
#include "categories/CategoryAdapterDelegate.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "persistence/repository/DataRepository.h"
#include "platform/rx/Combine.h"
#include "platform/base/Log.h"
#include "ui/ButtonRows.h"
#include "ui/ListItem.h"
#include "ui/TextRows.h"
#include "ui/ToggleRows.h"
#include "ui/ValueRows.h"
#include "words/WordListSetupPresenter.h"

#include <algorithm>
#include <tuple>

namespace {

// Category row ids are this prefix followed by the category id; the bare id travels in the row's
// payload, which is what clicks read.
constexpr const char* kCategoryPrefix = "cat_";

} // namespace

// The card-mode titles come from a localized array picked by the native language code;
// buildSections pairs them with m_wordCardModeOptions by index.
BrowseFlashcardsSetupPresenter::BrowseFlashcardsSetupPresenter(DataRepository& dataRepository, NativeLanguage nativeLang)
    : m_dataRepository(dataRepository)
    , m_nativeLang(nativeLang)
    , m_wordCardModeTitles(StringHelper::localizedArray("browse_flashcards_first_word_options_" + code(nativeLang)))
{
}

const std::vector<int64_t>& BrowseFlashcardsSetupPresenter::handsFreeDelayValues()
{
    // Slider steps in milliseconds, shared by both hands-free sliders; a slider position is an
    // index into this list.
    static const std::vector<int64_t> values { 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500, 2000, 2500, 3000, 4000, 5000 };
    return values;
}

std::string BrowseFlashcardsSetupPresenter::delayName(int64_t millis)
{
    auto format = localized("browse_flashcards_n_seconds");
    // Seconds as text from the milliseconds, so 1500 gives 1.5 seconds.
    const auto seconds = formattedTrimmingZeros(1, float(millis) / 1000.0f);
    // The format takes the seconds as text ("%@") or as a number.
    for (const char* placeholder : { "%@", "%1$@", "%s", "%.1f", "%g", "%f", "%d" }) {
        // Only the first placeholder found is replaced and the rest of the format is kept; a
        // format with none of them comes back unchanged.
        if (auto at = format.find(placeholder); at != std::string::npos)
            return format.replace(at, std::string_view(placeholder).size(), seconds);
    }
    return format;
}

// The word list's setup lists the statuses in the same words.
std::string BrowseFlashcardsSetupPresenter::wordStatusesText(const std::set<WordStatus>& statuses)
{
    return WordListSetupPresenter::wordStatusesText(statuses);
}

void BrowseFlashcardsSetupPresenter::load(BrowseFlashcardsMode mode)
{
    // m_mode picks which rows buildSections builds; until load runs it is empty, which compares
    // unequal to Manual.
    m_mode = mode;
    wordCardMode = m_defaults.wordCardMode(mode);
    auto statuses = m_defaults.selectedWordStatuses(mode);
    wordStatuses = std::set<WordStatus>(statuses.begin(), statuses.end());
    selectedCategoriesIds = m_defaults.selectedCategories(mode);
    showTranslationAtOnce = m_defaults.showTranslationAtOnce();
    autoTts = m_defaults.autoTts();
    translationDelayMillis = m_defaults.translationDelayMillis();
    swipeDelayMillis = m_defaults.swipeDelayMillis();
    // The fields are set before query, so the first render, made when its result arrives, already
    // shows them.
    query();
}

void BrowseFlashcardsSetupPresenter::query()
{
    // Only the latest statuses are delivered: an older query's result is dropped.
    const uint64_t generation = ++m_queryGeneration;
    // The set's ordered statuses become the list sent both to the category filter and to the word
    // count.
    std::vector<WordStatus> statuses(wordStatuses.begin(), wordStatuses.end());
    DataRepository::CategoriesOptions options;
    options.withWordsCount = true;
    options.statuses = statuses;
    // No status chosen means no words: the count is a constant 0 and the repository is not asked.
    auto count = statuses.empty() ? rx::Single<int64_t>::just(0) : m_dataRepository.countWordsWithStatuses(statuses);
    // A failed query leaves the rows as they were; the handler logs it.
    run(rx::zip(m_dataRepository.getCategories(options), count, m_dataRepository.countWordsWithStatuses({ WordStatus::COMPLETELY_LEARNED })),
        [this, generation, empty = statuses.empty()](const std::tuple<std::vector<Category>, int64_t, int64_t>& result) {
            if (generation != m_queryGeneration)
                return;
            categories.clear();
            // With statuses chosen, categories without matching words are left out; with none
            // chosen every category is kept, though the zero word count then hides them in
            // buildSections and render.
            for (const auto& category : std::get<0>(result))
                if (empty || category.wordsCount > 0)
                    categories.push_back(category);
            wordCount = std::get<1>(result);
            // Any completely learned word lets the status dialog offer that status.
            hasCompletelyLearned = std::get<2>(result) > 0;
            loaded = true;
            render();
        },
        [](const rx::Error& error) { platform::log("the browse setup could not count its words: " + error.message()); });
}

size_t BrowseFlashcardsSetupPresenter::listedSelectedCount() const
{
    // Counts listed categories whose id is stored; stored ids of unlisted categories and
    // categories without an id are not counted. Example: listed A, B, C with stored A, C, Z gives
    // 2.
    return size_t(std::count_if(categories.begin(), categories.end(), [this](const Category& category) {
        return category.id && std::find(selectedCategoriesIds.begin(), selectedCategoriesIds.end(), *category.id) != selectedCategoriesIds.end();
    }));
}

void BrowseFlashcardsSetupPresenter::render()
{
    // Nothing is drawn before the first query result, so rows never show counts taken from an
    // empty list.
    if (!view() || !loaded)
        return;
    // Hidden when nothing matches; shown but disabled while no listed category is selected, e.g.
    // when every stored id belongs to a category the statuses filtered out.
    const bool hidden = categories.empty() || wordCount < 1;
    const bool enabled = !hidden && listedSelectedCount() > 0;
    view()->updateSections(buildSections());
    view()->setStartState(hidden, enabled);
}

std::vector<SectionItem> BrowseFlashcardsSetupPresenter::buildSections() const
{
    std::vector<ListItemPtr> settings;
    settings.push_back(makeItem<SelectAdapterDelegate::Item>("show_words", localized("browse_flashcards_word_statuses"), wordStatusesText(wordStatuses)));
    // Index of the current card mode in the options; a mode not in the list gives the options'
    // size, and the title is then empty.
    const auto at = std::find(m_wordCardModeOptions.begin(), m_wordCardModeOptions.end(), wordCardMode) - m_wordCardModeOptions.begin();
    const std::string cardModeTitle = size_t(at) < m_wordCardModeTitles.size() ? m_wordCardModeTitles[size_t(at)] : std::string();
    settings.push_back(makeItem<SelectAdapterDelegate::Item>("first_visible_word", localized("browse_flashcards_first_word"), cardModeTitle));
    // Manual mode shows the two switches; every other mode, and a presenter not yet loaded, shows
    // the two delay sliders.
    if (m_mode == BrowseFlashcardsMode::Manual) {
        settings.push_back(makeItem<SwitchAdapterDelegate::Item>("show_translation_at_once", localized("browse_flashcards_show_translation_at_once"),
            showTranslationAtOnce, std::nullopt, false, true));
        settings.push_back(makeItem<SwitchAdapterDelegate::Item>("auto_tts", localized("settings_auto_tts"), autoTts, std::nullopt, false, true));
    } else {
        std::vector<SliderAdapterDelegate::Value> values;
        for (auto millis : handsFreeDelayValues())
            values.push_back({ delayName(millis), float(millis) });
        // Slider index of a stored delay, searched from the end; 2000 gives 11, while a delay not
        // in the list, such as 1234, gives 0, the 100 ms step.
        auto indexOf = [](int64_t millis) {
            const auto& all = handsFreeDelayValues();
            auto found = std::find(all.rbegin(), all.rend(), millis);
            return found == all.rend() ? 0 : int(all.rend() - found) - 1;
        };
        settings.push_back(makeItem<SliderAdapterDelegate::Item>("hands_free_translation_delay",
            localized("browse_flashcards_delay_between_word_and_translation"), indexOf(translationDelayMillis), values, true, translationSliderVisible));
        settings.push_back(makeItem<SliderAdapterDelegate::Item>("hands_free_swipe_delay", localized("browse_flashcards_delay_between_flashcards"),
            indexOf(swipeDelayMillis), values, true, swipeSliderVisible));
    }
    std::vector<SectionItem> sections;
    sections.emplace_back(std::move(settings), "settings");

    // The category list needs both listed categories and matching words; otherwise one text row
    // says nothing matches the filter.
    if (!categories.empty() && wordCount != 0) {
        std::vector<ListItemPtr> rows;
        // The select-all row shows the total matching word count and is ticked only when every
        // listed category is selected.
        rows.push_back(makeItem<CategoryAdapterDelegate::Item>(kSelectAllId,
            CategoryAdapterDelegate::Item::Fields { .title = localized("browse_flashcards_select_all"), .wordsCount = int(wordCount),
                .selectionType = CategoryAdapterDelegate::SelectionType::MULTI, .selected = listedSelectedCount() == categories.size() }));
        for (const auto& category : categories) {
            // A category without an id gets the empty id, in both the row id and the payload.
            const std::string id = category.id.value_or(std::string());
            const bool selected = std::find(selectedCategoriesIds.begin(), selectedCategoriesIds.end(), id) != selectedCategoriesIds.end();
            rows.push_back(makeItem<CategoryAdapterDelegate::Item>(kCategoryPrefix + id,
                CategoryAdapterDelegate::Item::Fields { .title = category.localizedName(m_nativeLang), .wordsCount = category.wordsCount,
                    .iconName = AllAssets::categoryIconName(category), .selectionType = CategoryAdapterDelegate::SelectionType::MULTI,
                    .selected = selected, .payload = id }));
        }
        sections.emplace_back(std::move(rows), "categories", localized("browse_flashcards_categories_hint"));
    } else {
        std::vector<ListItemPtr> rows;
        rows.push_back(makeItem<TextAdapterDelegate::Item>("no_categories", Fonts::mediumText(), localized("browse_flashcards_no_categories_match_filter"),
            std::nullopt, ColorScheme::textNormal()));
        sections.emplace_back(std::move(rows), "no_categories");
    }
    return sections;
}

void BrowseFlashcardsSetupPresenter::onItemClick(const ListItem& item, BrowseFlashcardsMode mode)
{
    // Switch rows are routed first, since their clicks flip a value rather than open anything.
    if (dynamic_cast<const SwitchAdapterDelegate::Item*>(&item)) {
        onSwitchToggled(item, mode);
        return;
    }
    // For category rows (select-all or one category), the selection is then stored for the given
    // mode and re-rendered without a new query, since the listed categories do not change.
    if (auto* row = dynamic_cast<const CategoryAdapterDelegate::Item*>(&item)) {
        if (row->id == kSelectAllId) {
            // Only the listed categories count: every listed one selected clears, else all listed are
            // added. Selected ids that are no longer listed stay stored.
            const bool allListed = !categories.empty() && listedSelectedCount() == categories.size();
            for (const auto& category : categories) {
                const std::string id = category.id.value_or(std::string());
                auto found = std::find(selectedCategoriesIds.begin(), selectedCategoriesIds.end(), id);
                // Example: listed A, B with stored A, B, Z leaves Z; listed A, B with stored A
                // adds B.
                if (allListed && found != selectedCategoriesIds.end())
                    selectedCategoriesIds.erase(found);
                else if (!allListed && found == selectedCategoriesIds.end())
                    selectedCategoriesIds.push_back(id);
            }
        } else if (auto* id = std::any_cast<std::string>(&row->payload)) {
            // A single category toggles: a stored id is removed, any other is appended.
            auto found = std::find(selectedCategoriesIds.begin(), selectedCategoriesIds.end(), *id);
            if (found != selectedCategoriesIds.end())
                selectedCategoriesIds.erase(found);
            else
                selectedCategoriesIds.push_back(*id);
        }
        m_defaults.setSelectedCategories(selectedCategoriesIds, mode);
        render();
        return;
    }
    const auto& id = item.id;
    if (id == "show_words") {
        // The status dialog answers through onWordStatusesSelected and the card-mode picker
        // through onWordCardModeSelected.
        if (view())
            view()->showWordStatusDialog(wordStatuses, hasCompletelyLearned);
    } else if (id == "first_visible_word") {
        if (view())
            view()->showWordCardModePicker(m_wordCardModeTitles, m_wordCardModeOptions, wordCardMode);
    } else if (id == "hands_free_translation_delay") {
        // Clicking a slider row only toggles whether its slider is shown; nothing is stored.
        translationSliderVisible = !translationSliderVisible;
        render();
    } else if (id == "hands_free_swipe_delay") {
        swipeSliderVisible = !swipeSliderVisible;
        render();
    }
}

void BrowseFlashcardsSetupPresenter::onSwitchToggled(const ListItem& item, BrowseFlashcardsMode mode)
{
    // Only the manual mode stores the switches; in another mode the field flips and the rows
    // render, but the stored value stays.
    if (item.id == "show_translation_at_once") {
        showTranslationAtOnce = !showTranslationAtOnce;
        if (mode == BrowseFlashcardsMode::Manual)
            m_defaults.setShowTranslationAtOnce(showTranslationAtOnce);
    } else if (item.id == "auto_tts") {
        autoTts = !autoTts;
        if (mode == BrowseFlashcardsMode::Manual)
            m_defaults.setAutoTts(autoTts);
    } else {
        // An unknown id neither changes nor renders anything.
        return;
    }
    render();
}

void BrowseFlashcardsSetupPresenter::onSliderChanged(const ListItem& item, float value)
{
    // The value is taken as whole milliseconds, dropping any fraction, and stored without a mode,
    // since both delays are shared by the modes.
    const auto millis = int64_t(value);
    if (item.id == "hands_free_translation_delay") {
        translationDelayMillis = millis;
        m_defaults.setTranslationDelayMillis(millis);
    } else if (item.id == "hands_free_swipe_delay") {
        swipeDelayMillis = millis;
        m_defaults.setSwipeDelayMillis(millis);
    } else {
        return;
    }
    render();
}

void BrowseFlashcardsSetupPresenter::onWordStatusesSelected(const std::set<WordStatus>& statuses, BrowseFlashcardsMode mode)
{
    wordStatuses = statuses;
    // The statuses are stored for this mode, then queried again because the listed categories and
    // counts depend on them.
    m_defaults.setSelectedWordStatuses(std::vector<WordStatus>(statuses.begin(), statuses.end()), mode);
    query();
}

void BrowseFlashcardsSetupPresenter::onWordCardModeSelected(WordCardMode cardMode, BrowseFlashcardsMode mode)
{
    wordCardMode = cardMode;
    m_defaults.setWordCardMode(cardMode, mode);
    // The card mode changes no counts, so only the rows are rebuilt.
    render();
}
