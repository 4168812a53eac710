/*
 * Backs the goal-raising dialog: viewDidLoad works out the stepper's lower bound and first value
 * from the stored goal setting and today's progress, every stepper tap changes increaseBy and
 * rebuilds both list sections, and continue hands increaseBy to the delegate before dismissing.
 * create must set the delegate and progress before the view loads, because viewDidLoad reads the
 * progress and continueTapped needs both.
 */
#include "ui/DailyGoalIncreaseDialog.h"

#include "core/Analytics.h"
#include "core/Localization.h"
#include "core/PreferenceKeys.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Text.h"
#include "ui/LayoutRows.h"
#include "ui/TextRows.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for today's goal when the progress carries no adjusted goal.
constexpr int64_t kDefaultGoal = 5;

// The setting read as a number the way a number formatter reads it: a whole number, or a decimal
// taken by its whole part.
std::optional<int64_t> settingNumber(const std::optional<std::string>& text)
{
    // A missing setting gives no number, so computeBounds falls back to a base of 2.
    if (!text)
        return std::nullopt;
    std::string trimmed = platform::text::trim(*text);
    // "12" reads as 12; only text that is not a whole number goes on to the decimal parse.
    if (auto whole = platform::text::parseInteger(trimmed))
        return whole;
    // "7.9" gives 7 and "-2.5" gives -2; infinities, NaN and magnitudes of 9e18 or more are
    // refused so the truncation always fits in int64_t.
    if (auto decimal = platform::text::parseDouble(trimmed); decimal && std::isfinite(*decimal)
        && std::fabs(*decimal) < 9e18)
        return int64_t(std::trunc(*decimal));
    return std::nullopt;
}

} // namespace

DailyGoalIncreaseDialog::Bounds DailyGoalIncreaseDialog::computeBounds(const std::optional<std::string>& dailyGoalSetting,
    std::optional<int64_t> adjustedGoal, int64_t learnedToday)
{
    std::optional<int64_t> base = settingNumber(dailyGoalSetting);
    // Half the setting, rounded toward zero by integer division: "10" gives 5, "7" gives 3; no
    // number gives 2.
    int64_t c = base ? *base / 2 : 2;
    // Without an adjusted goal the default of 5 is used.
    int64_t g = adjustedGoal.value_or(kDefaultGoal);
    int64_t l = learnedToday;
    Bounds bounds;
    // The smallest raise that lifts the goal past the words learnt today: 12 learnt against a goal
    // of 10 gives 3; when fewer words were learnt than the goal it is 1.
    bounds.minIncreaseBy = std::max<int64_t>(l - g + 1, 1);
    // A goal of 1 gives c = 0: the first offer is never below the smallest raise (never 0).
    bounds.increaseBy = std::clamp(std::max(l - g + c, c), bounds.minIncreaseBy, std::max(bounds.minIncreaseBy, maxIncreaseBy));
    // For setting "10", goal 10 and 12 learnt: c = 5, minimum 3, first offer max(7, 5) = 7,
    // clamped into [3, 999] gives 7. The upper bound never drops below the minimum, so a minimum
    // above 999 becomes the offer itself.
    return bounds;
}

std::unique_ptr<DailyGoalIncreaseDialog> DailyGoalIncreaseDialog::create(DailyGoalDelegate* delegate,
    std::optional<DailyProgressInfo> dailyProgress)
{
    // The constructor is private, so the unique_ptr is built with new here.
    std::unique_ptr<DailyGoalIncreaseDialog> dialog(new DailyGoalIncreaseDialog());
    dialog->hasHapticFeedback = false;
    dialog->delegate = delegate;
    dialog->dailyProgress = std::move(dailyProgress);
    return dialog;
}

std::vector<DiffAdapterDelegatePtr> DailyGoalIncreaseDialog::delegates()
{
    // Order matters: the data source uses the first delegate whose isForItem accepts an item.
    return {
        std::make_shared<TitleAdapterDelegate>(),
        std::make_shared<NumberStepperAdapterDelegate>(true, this),
        std::make_shared<TwinActionButtonsAdapterDelegate>(this),
        // The spacer before the buttons (in a sheet).
        std::make_shared<SpaceAdapterDelegate>(true),
    };
}

std::optional<std::string> DailyGoalIncreaseDialog::dailyGoalSetting()
{
    auto& store = platform::PreferenceStore::standard();
    // Text is used as stored; an integer is turned into decimal text so settingNumber can read it,
    // and neither gives "none", which reads as no number.
    if (auto text = store.getString(PreferenceKeys::dailyGoal))
        return text;
    if (auto number = store.getInt64(PreferenceKeys::dailyGoal))
        return std::to_string(*number);
    return "none";
}

void DailyGoalIncreaseDialog::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    // Without progress the goal falls back to 5 and 0 words count as learnt.
    std::optional<int64_t> adjusted;
    int64_t learned = 0;
    if (dailyProgress) {
        adjusted = dailyProgress->dailyGoal.adjustedGoal;
        learned = dailyProgress->learnedToday;
    }
    // With no progress and no setting: c = 2, goal 5, 0 learnt, minimum max(-4, 1) = 1, first
    // offer max(-3, 2) = 2.
    Bounds bounds = computeBounds(dailyGoalSetting(), adjusted, learned);
    minIncreaseBy = bounds.minIncreaseBy;
    increaseBy = bounds.increaseBy;
    reloadItems();
}

void DailyGoalIncreaseDialog::reloadItems()
{
    std::vector<SectionItem> sections;
    // The stepper item carries the current value and both bounds, so each rebuild redraws the
    // stepper.
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<NumberStepperAdapterDelegate::Item>(
                              "stepper", localized("achieved_goal_continue_hint"), increaseBy, minIncreaseBy, maxIncreaseBy) },
        "main");
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<SpaceAdapterDelegate::Item>("space", 16, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false),
            makeItem<TwinActionButtonsAdapterDelegate::Item>("buttons", localized("common_cancel"), localized("achieved_goal_continue"),
                ActionFab::Appearance::ClearAccent, ActionFab::Appearance::Accent, true),
        },
        "buttons");
    // Kept before the move below, so sections() holds the rows even before the view loads.
    m_sections = sections;
    // Before the view loads nothing is handed to the list; viewDidLoad calls reloadItems again
    // once bounds are set.
    if (isViewLoaded())
        dialogDelegate().setSections(std::move(sections), false);
}

void DailyGoalIncreaseDialog::onMinusClicked(const NumberStepperAdapterDelegate::Item&)
{
    // Taps at either bound change nothing and skip the rebuild; if the first value came out above
    // 999, plus stays stuck while minus can still step down to the minimum.
    if (increaseBy - 1 < minIncreaseBy)
        return;
    --increaseBy;
    reloadItems();
}

void DailyGoalIncreaseDialog::onPlusClicked(const NumberStepperAdapterDelegate::Item&)
{
    if (increaseBy + 1 > maxIncreaseBy)
        return;
    ++increaseBy;
    reloadItems();
}

void DailyGoalIncreaseDialog::onLeftButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    close();
}

void DailyGoalIncreaseDialog::onRightButtonClick(const TwinActionButtonsAdapterDelegate::Item&)
{
    continueTapped();
}

void DailyGoalIncreaseDialog::continueTapped()
{
    // Without a delegate or progress, continue does nothing and the dialog stays open.
    if (!delegate || !dailyProgress)
        return;
    // The event is logged before the delegate is told and before the dialog closes.
    Analytics::logEvent("daily_goal_reached_dialog_increase");
    delegate->increaseDailyGoal(*dailyProgress, increaseBy);
    close();
}

void DailyGoalIncreaseDialog::close()
{
    // Dismissed with animation; cancel and continue both close this way.
    dismiss(true);
}
