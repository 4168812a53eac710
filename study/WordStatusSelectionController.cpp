/*
 * Lets the user choose a set of word statuses in a bottom dialog. create copies the selection and
 * drops the completely-learned status when it is not offered. buildSections produces a title, one
 * row per status in a fixed order, and cancel/save buttons. Each row tap toggles a status and
 * rebuilds every section. Save hands the set to the listener only when it is not empty.
 */
#include "study/WordStatusSelectionController.h"

#include "core/Localization.h"
#include "ui/TextRows.h"

namespace {

// One status row: a list id, a localisation key, a colour name and the status.
struct StatusRow {
    const char* id;
    const char* title;
    const char* color;
    WordStatus status;
};

// Always in this order, whatever order the given set has.
constexpr StatusRow kRows[] = {
    { "new", "browse_flashcards_word_status_option_new_plural", "chartCategoryWordNew", WordStatus::NEW },
    { "new_in_progress", "browse_flashcards_word_status_option_learning_plural", "chartCategoryWordNewInProgress", WordStatus::NEW_IN_PROGRESS },
    { "learned", "browse_flashcards_word_status_option_learned_plural", "chartCategoryWordLearned", WordStatus::LEARNED },
    { "completely_learned", "browse_flashcards_word_status_option_completely_learned_plural", "chartCategoryWordCompletelyLearned",
        WordStatus::COMPLETELY_LEARNED },
    { "already_known", "browse_flashcards_word_status_option_already_known_plural", "chartCategoryWordAlreadyKnown", WordStatus::ALREADY_KNOWN },
};

} // namespace

std::unique_ptr<WordStatusSelectionController> WordStatusSelectionController::create(const std::set<WordStatus>& selected,
    bool hasCompletelyLearned, Listener listener)
{
    auto dialog = std::make_unique<WordStatusSelectionController>();
    dialog->selectedStatuses = selected;
    // A status that has no row can never be returned.
    if (!hasCompletelyLearned)
        dialog->selectedStatuses.erase(WordStatus::COMPLETELY_LEARNED);
    dialog->hasCompletelyLearned = hasCompletelyLearned;
    dialog->listener = std::move(listener);
    return dialog;
}

std::vector<DiffAdapterDelegatePtr> WordStatusSelectionController::delegates()
{
    return { std::make_shared<TitleAdapterDelegate>(), std::make_shared<WordStatusSelectionAdapterDelegate>(),
        std::make_shared<TwinActionButtonsAdapterDelegate>(this) };
}

void WordStatusSelectionController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    reload();
}

std::vector<SectionItem> WordStatusSelectionController::buildSections() const
{
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TitleAdapterDelegate::Item>("title", localized("browse_flashcards_word_statuses")) }, "title");
    std::vector<ListItemPtr> rows;
    for (const auto& row : kRows) {
        // The completely-learned row shows only when the caller offered it.
        if (row.status == WordStatus::COMPLETELY_LEARNED && !hasCompletelyLearned)
            continue;
        rows.push_back(makeItem<WordStatusSelectionAdapterDelegate::Item>(row.id, localized(row.title), selectedStatuses.count(row.status) > 0,
            row.color, row.status));
    }
    sections.emplace_back(std::move(rows), "items");
    // Save is enabled only while at least one status is selected.
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons", localized("common_cancel"),
                              localized("common_save"), ActionFab::Appearance::ClearAccent, ActionFab::Appearance::Accent, !selectedStatuses.empty()) },
        "buttons");
    return sections;
}

void WordStatusSelectionController::reload() { dialogDelegate().setSections(buildSections()); }

void WordStatusSelectionController::onItemClick(const ListItemPtr& item)
{
    auto* row = dynamic_cast<const WordStatusSelectionAdapterDelegate::Item*>(item.get());
    if (!row)
        return;
    // erase returns 0 for an absent status, so the click toggles it.
    if (!selectedStatuses.erase(row->status))
        selectedStatuses.insert(row->status);
    reload();
}

// Cancel dismisses without calling the listener.
void WordStatusSelectionController::onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item&) { dismiss(true); }

void WordStatusSelectionController::onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // Guards save even if the disabled button were clicked.
    if (selectedStatuses.empty())
        return;
    if (listener)
        listener(selectedStatuses);
    dismiss(true);
}
