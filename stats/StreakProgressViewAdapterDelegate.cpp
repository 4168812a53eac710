/*
 * Fills the streak row. Each Item fixes its weekday names, box titles, streak phrases and today's
 * start of day when it is made, so isContentTheSame reports a change when the language or the day
 * differs. bindItem hands the week data and names to the StreakProgressView, and the numbers and
 * texts to two boxes. The cell's layoutSubviews and sizeThatFits use the same constants: the day
 * view at its fixed height, then the two side-by-side boxes of boxHeight, then 12 below.
 */
#include "stats/StreakProgressViewAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/StringHelper.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/kit/Label.h"
#include "stats/StreakProgressView.h"

#include <cmath>

using namespace platform::kit;

namespace {

std::string streakText(int64_t days)
{
    // Counts above 1 use the in-a-row key, while 0 and 1 use the other one.
    return localizedFormat(days > 1 ? "stats_streak_days_in_row" : "stats_streak_days", days);
}

constexpr double kPadding = 16;
constexpr double kBoxInset = 12;

} // namespace

StreakProgressViewAdapterDelegate::Item::Item(std::string id, std::vector<DataRepository::StatValue> weekStats,
    DataRepository::StreakData streakData, std::optional<int64_t> dailyGoal)
    : ListItem(std::move(id))
    , weekStats(std::move(weekStats))
    , streakData(streakData)
    , dailyGoal(dailyGoal)
    , texts { StringHelper::localizedArray("stats_weekdays_short"), localized("stats_current_streak"), localized("stats_best_streak"),
        streakText(streakData.currentStreak), streakText(streakData.bestStreak) }
    , today(platform::Calendar::current()->startOfDay(platform::currentClock().unixSeconds()))
{
}

bool StreakProgressViewAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Returns false when o is null. today and texts are compared too, so a new day or a new
    // language rebinds the row.
    return o && id == o->id && streakData == o->streakData && weekStats == o->weekStats && dailyGoal == o->dailyGoal
        && texts == o->texts && today == o->today;
}

void StreakProgressViewAdapterDelegate::bindItem(StreakProgressViewAdapterDelegateCell& cell, const Item& item, bool)
{
    // The item's fixed names replace the ones the view loaded in its own constructor.
    cell.streakProgressView->dayTexts = item.texts.weekdays;
    cell.streakProgressView->setData(item.weekStats, item.dailyGoal, item.today);
    // The numbers are plain digits. The phrases beside them were chosen from the same counts when
    // the item was made.
    cell.currentDays->setText(std::to_string(item.streakData.currentStreak));
    cell.currentInARow->setText(item.texts.currentInARow);
    cell.recordDays->setText(std::to_string(item.streakData.bestStreak));
    cell.recordInARow->setText(item.texts.bestInARow);
    cell.currentTitle->setText(item.texts.currentTitle);
    cell.recordTitle->setText(item.texts.bestTitle);
    cell.setNeedsLayout();
}

StreakProgressViewAdapterDelegateCell::StreakProgressViewAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    hasDividers = false;
    setBackgroundColor(ColorScheme::mainForeground());
    streakProgressView = contentView().addSubview(std::make_unique<StreakProgressView>());
    // The day view's height is taken once from the font-based viewHeight, and both layout and
    // sizing reuse it.
    streakProgressViewHeight = StreakProgressView::viewHeight();
    // Builds one rounded, clipped box holding the title, number and phrase labels, and stores them
    // through the reference parameters into the cell's members.
    auto box = [&](Label*& title, Label*& days, Label*& inARow) {
        View* wrapper = contentView().addSubview(std::make_unique<View>());
        wrapper->setClipsToBounds(true);
        wrapper->setCornerRadius(8);
        wrapper->setBackgroundColor(ColorScheme::mainForegroundInner());
        title = wrapper->addSubview(std::make_unique<Label>());
        title->setFont(Fonts::mediumText());
        title->setTextColor(ColorScheme::textLight());
        days = wrapper->addSubview(std::make_unique<Label>());
        days->setFont(Fonts::heavyText());
        days->setTextColor(ColorScheme::textNormal());
        inARow = wrapper->addSubview(std::make_unique<Label>());
        inARow->setFont(Fonts::mediumSmallText());
        inARow->setTextColor(ColorScheme::textNormal());
        return wrapper;
    };
    currentWrapper = box(currentTitle, currentDays, currentInARow);
    recordWrapper = box(recordTitle, recordDays, recordInARow);
}

double StreakProgressViewAdapterDelegateCell::boxHeight() const
{
    // The title line, the number line and 4 between them, rounded up, plus the 12 inset above and
    // below.
    return std::ceil(Fonts::mediumText().lineHeight() + Fonts::heavyText().lineHeight() + 4) + 2 * kBoxInset;
}

void StreakProgressViewAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    const double width = contentView().bounds().width();
    streakProgressView->setFrame({ 0, 4, width, streakProgressViewHeight });
    const double top = 4 + streakProgressViewHeight + 4;
    // Two equal boxes sit between the 16 margins with 12 between them. At width 375 each is (375 −
    // 32 − 12) / 2 = 165.5, and the second starts at 16 + 165.5 + 12 = 193.5.
    const double boxWidth = std::max(0.0, (width - 2 * kPadding - 12) / 2);
    const double h = boxHeight();
    currentWrapper->setFrame({ kPadding, top, boxWidth, h });
    recordWrapper->setFrame({ kPadding + boxWidth + 12, top, boxWidth, h });
    // Both boxes get the same frame steps, with labels picked by which wrapper is current. Frames
    // are relative to the wrapper.
    for (View* wrapper : { currentWrapper, recordWrapper }) {
        Label* title = wrapper == currentWrapper ? currentTitle : recordTitle;
        Label* days = wrapper == currentWrapper ? currentDays : recordDays;
        Label* inARow = wrapper == currentWrapper ? currentInARow : recordInARow;
        const double inner = std::max(0.0, boxWidth - 2 * kBoxInset);
        const double titleHeight = std::ceil(Fonts::mediumText().lineHeight());
        title->setFrame({ kBoxInset, kBoxInset, inner, titleHeight });
        const double daysHeight = std::ceil(Fonts::heavyText().lineHeight());
        // The number takes its natural width, capped at the inner width (141.5 in the example).
        const double daysWidth = std::min(inner, days->sizeThatFits({}).width);
        days->setFrame({ kBoxInset, kBoxInset + titleHeight + 4, daysWidth, daysHeight });
        // The phrase fills from 6 after the number to the inner right edge, and is zero wide when
        // the number takes all of it.
        const double rowX = kBoxInset + daysWidth + 6;
        const double rowHeight = std::ceil(Fonts::mediumSmallText().lineHeight());
        // The "days in a row" text stands on the number's baseline.
        inARow->setFrame({ rowX, kBoxInset + titleHeight + 4 + daysHeight - rowHeight - Fonts::heavyText().descent() + Fonts::mediumSmallText().descent(),
            std::max(0.0, kBoxInset + inner - rowX), rowHeight });
    }
}

Size StreakProgressViewAdapterDelegateCell::sizeThatFits(Size size) const
{
    // Adds up as layoutSubviews places views: 4 above the day view, 4 before the boxes, and 12
    // below them.
    return { size.width, 4 + streakProgressViewHeight + 4 + boxHeight() + 12 };
}
