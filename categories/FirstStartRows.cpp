/*
 * Builds the three custom rows of the first-start table and lays each one out by hand with frames.
 * A language row places its arrow, icon and text from iconMargin, so moving that margin, with or
 * without animation, is what turns it into the row of the choice. The chosen-categories row uses
 * the fixed chosen margin, with a count badge in place of the icon. The goal row wraps the
 * daily-goal grid with a hint under it and keeps its height in step with the grid; every row sets
 * its colors when built and again when the interface style changes.
 */
#include "categories/ChosenCategoriesCell.h"
#include "categories/DailyGoalCell.h"
#include "categories/LanguageCell.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/TableView.h"

#include <algorithm>

using namespace platform::kit;

namespace {
constexpr double kMargin = 16;
constexpr double kIconSize = 32;
constexpr double kArrowSize = 24;
// Language rows and chosen-categories rows both use this height, whatever their width.
constexpr double kRowHeight = 64;
constexpr double kBadgeHeight = 30;

// Template rendering lets the tint color set in applyColors paint the arrow, so the arrow follows
// the light and dark styles.
Image arrowImage() { return Image::named("ic_arrow_left", kArrowSize).withRenderingMode(RenderingMode::Template); }
} // namespace

// ---- LanguageCell -------------------------------------------------------------------------------

LanguageCell::LanguageCell()
    : CustomizedTableViewCell("LanguageCell")
{
    arrow = contentView().addSubview(std::make_unique<ImageView>(arrowImage()));
    arrow->setContentMode(ContentMode::ScaleAspectFit);
    iconView = contentView().addSubview(std::make_unique<ImageView>());
    iconView->setContentMode(ContentMode::ScaleAspectFit);
    textView = contentView().addSubview(std::make_unique<Label>());
    textView->setFont(Fonts::mediumText());
    applyColors();
}

void LanguageCell::applyColors()
{
    arrow->setTintColor(ColorScheme::divider());
    textView->setTextColor(ColorScheme::textNormal());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
}

void LanguageCell::userInterfaceStyleDidChange()
{
    CustomizedTableViewCell::userInterfaceStyleDidChange();
    applyColors();
}

// The layout is only marked here; when animated, the new frames and the arrow's alpha are applied
// inside a half-second animation, otherwise on the next layout pass.
void LanguageCell::setIconMargin(double margin, bool animated)
{
    iconMargin = margin;
    setNeedsLayout();
    if (animated)
        animate(0.5, [this] { layoutIfNeeded(); });
}

void LanguageCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    // The arrow shows once the row stands for the current choice and slides in with the icon.
    arrow->setFrame({ iconMargin - kArrowSize - 9, (b.height() - kArrowSize) / 2, kArrowSize, kArrowSize });
    arrow->setAlpha(iconMargin > kChoiceMargin ? 1 : 0);
    iconView->setFrame({ iconMargin, (b.height() - kIconSize) / 2, kIconSize, kIconSize });
    // With a margin of 16 the text starts at 64 (16 + 32 + 16); the width is clamped at 0 for very
    // narrow rows.
    const double left = iconMargin + kIconSize + kMargin;
    textView->setFrame({ left, 0, std::max(0.0, b.width() - left - kMargin), b.height() });
}

Size LanguageCell::sizeThatFits(Size size) const { return { size.width, kRowHeight }; }

// ---- ChosenCategoriesCell -------------------------------------------------------------------------

ChosenCategoriesCell::ChosenCategoriesCell()
    : CustomizedTableViewCell("ChosenCategoriesCell")
{
    arrow = contentView().addSubview(std::make_unique<ImageView>(arrowImage()));
    arrow->setContentMode(ContentMode::ScaleAspectFit);
    countView = contentView().addSubview(std::make_unique<Label>());
    countView->setClipsToBounds(true);
    countView->setCornerRadius(15);
    countView->setFont(Fonts::heavyText());
    countView->setTextAlignment(TextAlignment::Center);
    labelView = contentView().addSubview(std::make_unique<Label>());
    labelView->setFont(Fonts::mediumText());
    applyColors();
}

void ChosenCategoriesCell::applyColors()
{
    arrow->setTintColor(ColorScheme::divider());
    countView->setBackgroundColor(ColorScheme::mainBackground());
    countView->setTextColor(ColorScheme::textNormal());
    labelView->setTextColor(ColorScheme::textNormal());
    selectedBackgroundColor = ColorScheme::mainForegroundPressed();
    setBackgroundColor(ColorScheme::mainForeground());
}

void ChosenCategoriesCell::userInterfaceStyleDidChange()
{
    CustomizedTableViewCell::userInterfaceStyleDidChange();
    applyColors();
}

void ChosenCategoriesCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    arrow->setFrame({ LanguageCell::kChosenMargin - kArrowSize - 9, (b.height() - kArrowSize) / 2, kArrowSize, kArrowSize });
    // The badge is at least 30 wide, which with the corner radius of 15 makes it a circle, and it
    // widens with its text plus 8 points on each side: text 10 wide gives 30, and text 20 wide
    // gives 36.
    const double badgeWidth = std::max(kBadgeHeight, countView->sizeThatFits({ 200, 0 }).width + 16);
    countView->setFrame({ LanguageCell::kChosenMargin, (b.height() - kBadgeHeight) / 2, badgeWidth, kBadgeHeight });
    const double left = LanguageCell::kChosenMargin + badgeWidth + 12;
    labelView->setFrame({ left, 0, std::max(0.0, b.width() - left - kMargin), b.height() });
}

Size ChosenCategoriesCell::sizeThatFits(Size size) const { return { size.width, kRowHeight }; }

// ---- DailyGoalCell ----------------------------------------------------------------------------------

DailyGoalCell::DailyGoalCell()
    : CustomizedTableViewCell("DailyGoalCell")
{
    selectionStyle = CellSelectionStyle::None;
    goalSelectionView = contentView().addSubview(std::make_unique<DailyGoalSelectionView>());
    bottomLabel = contentView().addSubview(std::make_unique<Label>());
    bottomLabel->setFont(Fonts::mediumText());
    bottomLabel->setNumberOfLines(0);
    applyColors();
    // The grid's style is forced to plain, and a new layout is asked for only when the style
    // actually changed.
    if (goalSelectionView->style != DailyGoalSelectionView::Style::Plain) {
        goalSelectionView->style = DailyGoalSelectionView::Style::Plain;
        goalSelectionView->setNeedsLayout();
    }
    // Every choice in the grid comes back through onGoalValueSelected and refreshes the hint.
    goalSelectionView->listener = this;
}

void DailyGoalCell::applyColors()
{
    bottomLabel->setTextColor(ColorScheme::textLight());
    setBackgroundColor(ColorScheme::mainForeground());
}

void DailyGoalCell::userInterfaceStyleDidChange()
{
    CustomizedTableViewCell::userInterfaceStyleDidChange();
    applyColors();
}

std::optional<int64_t> DailyGoalCell::chosenGoal() const
{
    const auto item = goalSelectionView->selectedValue();
    if (!item)
        return std::nullopt;
    // An item with input reports the custom value, which can itself be none when the field is
    // empty.
    return item->hasInput ? goalSelectionView->currentCustomValue() : item->value;
}

void DailyGoalCell::updateHint()
{
    if (const auto goal = chosenGoal())
        bottomLabel->setText(localizedFormat("onboarding_goal_hint", *goal * 30));
    else
        bottomLabel->setText(localized("stats_goal_not_set_short"));
    setNeedsLayout();
}

void DailyGoalCell::updateHeight(TableView& tableView)
{
    // The cell belongs to the table, so the table outlives every turn on which the cell still exists.
    TableView* table = &tableView;
    platform::RunLoop::main().post(platform::guard(*this, [this, table] {
        const double height = goalSelectionView->intrinsicContentSize().height;
        // cellHeight starts at 0, so the first run that finds a nonzero grid height always
        // remeasures; later runs remeasure only when the height moved.
        if (height == cellHeight)
            return;
        cellHeight = height;
        setNeedsLayout();
        // Inside performWithoutAnimation, the rows take their new heights without a visible
        // animation.
        performWithoutAnimation([table] { table->remeasureVisibleRows(false); });
    }));
}

void DailyGoalCell::onGoalValueSelected(std::optional<int64_t>) { updateHint(); }

void DailyGoalCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    const double width = std::max(0.0, b.width() - 2 * kMargin);
    // The grid's height comes from its metrics for this width, not from cellHeight; sizeThatFits
    // repeats the same sum, so the two must change together.
    const double gridHeight = DailyGoalSelectionView::metricsFor(width, kMargin).height;
    goalSelectionView->setFrame({ kMargin, kMargin, width, gridHeight });
    const double hint = bottomLabel->sizeThatFits({ width, 0 }).height;
    bottomLabel->setFrame({ kMargin, kMargin + gridHeight + 12, width, hint });
}

Size DailyGoalCell::sizeThatFits(Size size) const
{
    const double width = std::max(0.0, size.width - 2 * kMargin);
    const double gridHeight = DailyGoalSelectionView::metricsFor(width, kMargin).height;
    // The height is 16 + grid + 12 + hint + 16: the same spacing as layoutSubviews, plus the
    // bottom margin.
    return { size.width, kMargin + gridHeight + 12 + bottomLabel->sizeThatFits({ width, 0 }).height + kMargin };
}
