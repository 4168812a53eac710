/*
 * Builds and drives the daily-goal bottom sheet as three list sections: a title, the grid with its
 * note and spacers, and the Cancel and Save buttons. The grid row reports each choice to
 * onGoalChanged, which stores it and rebuilds the sections so the note follows it. The row also
 * reports height changes so the sheet refits. Save compares the current goal with the opening one
 * before calling the listener.
 */
#include "settings/ui/DailyGoalSelectionDialogController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "ui/LayoutRows.h"
#include "ui/PanModalPresentationController.h"
#include "ui/TextRows.h"

std::string DailyGoalSelectionDialogController::noteFor(std::optional<int64_t> goal)
{
    // The goal is turned into words over 30 days, so 10 gives 300; no goal gives the short not-set
    // text.
    return goal ? localizedFormat("onboarding_goal_hint", *goal * 30) : localized("stats_goal_not_set_short");
}

std::vector<DiffAdapterDelegatePtr> DailyGoalSelectionDialogController::delegates()
{
    return { std::make_shared<TitleAdapterDelegate>(), std::make_shared<DailyGoalSelectionAdapterDelegate>(this, true),
        std::make_shared<TwinActionButtonsAdapterDelegate>(this), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<SpaceAdapterDelegate>() };
}

void DailyGoalSelectionDialogController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    reloadItems();
}

void DailyGoalSelectionDialogController::reloadItems()
{
    using Space = SpaceAdapterDelegate;
    m_sections.clear();
    m_sections.emplace_back(std::vector<ListItemPtr> { makeItem<TitleAdapterDelegate::Item>("title", localized("onboarding_goal_title")) },
        "title");
    // The grid row keeps the opening goal as its content, so a rebuild leaves the grid's choice alone.
    m_sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<DailyGoalSelectionAdapterDelegate::Item>("goal", initialGoalValue),
            makeItem<Space::Item>("note_space1", 24, Space::BackgroundStyle::BACKGROUND, false),
            makeItem<TextAdapterDelegate::Item>("note", Fonts::mediumText(), noteFor(currentGoalValue), std::nullopt,
                ColorScheme::textNormal(), TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Left, 16, 16,
                false),
            makeItem<Space::Item>("note_space2", 16, Space::BackgroundStyle::BACKGROUND, false),
        },
        "goal");
    m_sections.emplace_back(std::vector<ListItemPtr> { makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons",
                                localized("common_cancel"), localized("common_save"), ActionFab::Appearance::ClearAccent,
                                ActionFab::Appearance::Accent, true) },
        "button");
    dialogDelegate().setSections(m_sections, false);
}

void DailyGoalSelectionDialogController::onGoalChanged(std::optional<int64_t> goal)
{
    // The stored goal feeds the note on the rebuild and the comparison that Save makes.
    currentGoalValue = goal;
    reloadItems();
}

void DailyGoalSelectionDialogController::onGoalSelectionHeightChanged()
{
    // The sheet is laid out at once, before the pan controller measures it and returns to the
    // short form at the new height.
    view().setNeedsLayout();
    view().layoutIfNeeded();
    if (auto* controller = panPresentationController()) {
        controller->setNeedsLayoutUpdate();
        controller->transition(PresentationState::shortForm);
    }
}

void DailyGoalSelectionDialogController::onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // Taps are shut off so the buttons cannot act again while the sheet goes away.
    view().setUserInteractionEnabled(false);
    dismiss(true);
}

void DailyGoalSelectionDialogController::onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    // The delegate's deferred action runs only while this dialog exists.
    dialogDelegate().dismissWithAction(
        [this] {
            // Opening with 10 and choosing 10 reports nothing; opening with 10 and choosing ∞
            // reports no goal.
            if (currentGoalValue != initialGoalValue && onGoalSelectedListener)
                onGoalSelectedListener(currentGoalValue);
        });
}
