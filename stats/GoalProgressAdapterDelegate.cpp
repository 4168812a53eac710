/*
 * Binds the daily-goal row. An item holds the count, the goal and two texts fixed when it is made.
 * bindItem pushes them into the cell's ring, subtitle, button and title, and sets the alignment
 * value that layoutSubviews uses to place the button and text. A tap reaches the cell's stored
 * handler, which each bind replaces with a call to this delegate's listener.
 */
#include "stats/GoalProgressAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/AttributedText.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "stats/GoalProgressView.h"

#include <algorithm>
#include <cmath>

using namespace platform::kit;

GoalProgressAdapterDelegate::Item::Item(std::string id, int64_t value, int64_t maxValue)
    : ListItem(std::move(id))
    , value(value)
    , maxValue(maxValue)
    , title(localized("stats_learned_today"))
    , buttonTitle(maxValue >= 1 ? std::string() : localized("stats_set_goal"))
{
}

bool GoalProgressAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Every stored field takes part, so a title in a new interface language counts as new content.
    return o && id == o->id && value == o->value && maxValue == o->maxValue && title == o->title && buttonTitle == o->buttonTitle;
}

void GoalProgressAdapterDelegate::bindItem(GoalProgressAdapterDelegateCell& cell, const Item& item, bool)
{
    const int64_t a = item.value;
    const int64_t b = item.maxValue;
    const bool hasGoal = b >= 1;
    // A goal below 1 is no goal, for the ring as for the text.
    cell.goalProgressView->setValue(hasGoal ? std::min(b, a) : 0);
    cell.goalProgressView->setMaxValue(hasGoal ? b : 0);

    AttributedText subtitle(std::to_string(a), TextAttributes { .color = ColorScheme::textNormal() });
    // The goal half gets its own font and a lighter colour, so 3 and /10 read as count and limit.
    subtitle.append("/" + (hasGoal ? std::to_string(b) : std::string("∞")),
        TextAttributes { .font = Fonts::cardWord(), .color = ColorScheme::textLighter() });
    cell.subtitleView->setAttributedText(subtitle);

    if (!hasGoal) {
        cell.btnEdit->setTitle(item.buttonTitle);
        cell.btnEdit->setImage(Image());
        // With 0 the title ends on the usual 16-point margin; with 4 the image button reaches 4
        // points past that margin, as layoutSubviews computes.
        cell.buttonAlignmentConstraint = 0;
    } else {
        cell.btnEdit->setTitle("");
        cell.btnEdit->setImage(Image::named("ic_edit", 24));
        cell.buttonAlignmentConstraint = 4;
    }
    cell.btnEditGoalClickListener = platform::guard(*this, [this] {
        if (listener)
            listener->onEditGoalClicked();
    });
    cell.titleView->setText(item.title);
    // The texts and the alignment value change the frames, so the cell lays out again.
    cell.setNeedsLayout();
}

GoalProgressAdapterDelegateCell::GoalProgressAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    hasDividers = false;
    setBackgroundColor(ColorScheme::mainForeground());
    goalProgressView = contentView().addSubview(std::make_unique<GoalProgressView>());
    titleView = contentView().addSubview(std::make_unique<Label>());
    titleView->setFont(Fonts::mediumText());
    titleView->setTextColor(ColorScheme::textLight());
    subtitleView = contentView().addSubview(std::make_unique<Label>());
    subtitleView->setFont(Fonts::hugeText());
    subtitleView->setTextColor(ColorScheme::textNormal());
    subtitleView->setText("");
    btnEdit = contentView().addSubview(std::make_unique<Button>());
    btnEdit->setAccessibilityIdentifier("goal_edit");
    btnEdit->setTintColor(ColorScheme::mainAccent());
    btnEdit->setTitleColor(ColorScheme::mainAccent());
    btnEdit->setFont(Fonts::mediumText());
    // The cell owns its button, so the button's handler may use the cell.
    btnEdit->onTap([this] { btnEditClicked(); });
}

void GoalProgressAdapterDelegateCell::btnEditClicked()
{
    if (btnEditGoalClickListener)
        btnEditGoalClickListener();
}

void GoalProgressAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const Rect b = contentView().bounds();
    goalProgressView->setFrame({ 16, b.midY() - kRingSize / 2, kRingSize, kRingSize });
    const Size button = btnEdit->sizeThatFits({});
    // The button is at least 44 points wide, else its fitted width plus 8. Example: on a 375-point
    // row, an image fitting in 24 gives a 44-wide button at x = 375 − 16 + 4 − 44 = 319.
    const double buttonWidth = std::max(44.0, button.width + 8);
    const double buttonX = b.width() - 16 + buttonAlignmentConstraint - buttonWidth;
    btnEdit->setFrame({ buttonX, b.midY() - 22, buttonWidth, 44 });
    const double textX = 16 + kRingSize + 16;
    // The text runs from 96 to 8 points before the button (215 points in that example) and is
    // never negative in width.
    const double textWidth = std::max(0.0, buttonX - textX - 8);
    const double titleHeight = std::ceil(Fonts::mediumText().lineHeight());
    const double subtitleHeight = std::ceil(Fonts::hugeText().lineHeight());
    // Title and subtitle are centred together, as one block, on the row's middle.
    const double top = b.midY() - (titleHeight + subtitleHeight) / 2;
    titleView->setFrame({ textX, top, textWidth, titleHeight });
    subtitleView->setFrame({ textX, top + titleHeight, textWidth, subtitleHeight });
}

Size GoalProgressAdapterDelegateCell::sizeThatFits(Size size) const
{
    return { size.width, kRingSize + 24 };
}
