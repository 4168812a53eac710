/*
 * Fills and measures the statistics legend row. Each Item fixes its localized texts when it is
 * made, and bindItem copies those texts and the all-time and period counts into the cell's labels.
 * The cell's layout(width, apply) is the one place the geometry is computed: layoutSubviews runs
 * it to place views, and sizeThatFits runs it only to measure, so the measured height matches what
 * is drawn. The delegate and its bound cells share one width through m_width. Cells write it as
 * they lay out, and needsRelayout reads it to measure the old and new items in a private sizing
 * cell.
 */
#include "stats/StatsLegendAdapterDelegate.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "platform/kit/Label.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>

using namespace platform::kit;

// Members initialize in declaration order, so values is already moved in when texts is built. The
// format reads this->values because the parameter of that name has been moved from by then. The
// count of words being memorized is baked into texts.memorizingNow, so a change to that count also
// changes texts.
StatsLegendAdapterDelegate::Item::Item(std::string id, std::string selectedPeriod, DataRepository::CombinedStatValue values)
    : ListItem(std::move(id))
    , selectedPeriod(std::move(selectedPeriod))
    , values(std::move(values))
    , texts { localizedFormat("stats_now_learning_new_words", this->values.memorizingNow), localized("stats_total"),
        localized("stats_learned"), localized("stats_reviewed_unique"), localized("stats_completely_learned"),
        localized("stats_already_known") }
{
}

bool StatsLegendAdapterDelegate::Item::isContentTheSame(const ListItem& other) const
{
    auto* o = sameItemClass<Item>(other);
    // Returns false when o is null. Otherwise every field must match, counts included, so any
    // changed number counts as changed content.
    return o && id == o->id && selectedPeriod == o->selectedPeriod && values == o->values && texts == o->texts;
}

StatsLegendAdapterDelegate::StatsLegendAdapterDelegate() = default;
StatsLegendAdapterDelegate::~StatsLegendAdapterDelegate() = default;

bool StatsLegendAdapterDelegate::needsRelayout(const ListItem& old, const ListItem& now) const
{
    const auto* before = dynamic_cast<const Item*>(&old);
    const auto* after = dynamic_cast<const Item*>(&now);
    // Anything that is not an Item, or a width that was never recorded (still 0, or not positive),
    // forces a relayout, because nothing can be measured.
    if (!before || !after || !(*m_width > 0))
        return true;
    // Value labels are one line at a fixed row height, so with the period heading and texts
    // unchanged the height cannot change and a redraw is enough.
    if (before->selectedPeriod == after->selectedPeriod && before->texts == after->texts)
        return false;
    // The sizing cell is made on first need and kept. bindItem leaves its laidOutWidth unset, so
    // measuring with it never writes m_width.
    if (!m_sizingCell)
        m_sizingCell = std::make_unique<StatsLegendAdapterDelegateCell>();
    const double width = *m_width;
    auto height = [&](const Item& item) {
        bindItem(*m_sizingCell, item, false);
        return std::ceil(m_sizingCell->sizeThatFits({ width, 0 }).height);
    };
    // Both items are bound into the same sizing cell in turn, and their ceiled heights at the
    // recorded width are compared.
    return height(*before) != height(*after);
}

void StatsLegendAdapterDelegate::bindItem(StatsLegendAdapterDelegateCell& cell, const Item& item, bool) const
{
    // Only displayed cells get the shared width pointer, so only widths of rows actually laid out
    // reach needsRelayout.
    if (&cell != m_sizingCell.get())
        cell.laidOutWidth = m_width;
    const auto& all = item.values.statAllTime;
    const auto& period = item.values.statPeriod;
    cell.columnPeriod->setText(item.selectedPeriod);
    cell.wordsBeingMemorizedTitle->setText(item.texts.memorizingNow);
    // Plain digits, never grouped.
    cell.memorizedTotalValue->setText(std::to_string(all.memorized));
    cell.memorizedPeriodValue->setText(std::to_string(period.memorized));
    cell.reviewedTotalValue->setText(std::to_string(all.reviewed));
    cell.reviewedPeriodValue->setText(std::to_string(period.reviewed));
    cell.learnedTotalValue->setText(std::to_string(all.learnedCompletely));
    cell.learnedPeriodValue->setText(std::to_string(period.learnedCompletely));
    cell.alreadyKnownTotalValue->setText(std::to_string(all.alreadyKnown));
    cell.alreadyKnownPeriodValue->setText(std::to_string(period.alreadyKnown));
    cell.columnTotal->setText(item.texts.total);
    cell.memorizedTitle->setText(item.texts.memorized);
    cell.reviewedTitle->setText(item.texts.reviewed);
    cell.learnedTitle->setText(item.texts.learned);
    cell.alreadyKnownTitle->setText(item.texts.alreadyKnown);
    // New texts can change wrapped heights and the column width, so the cell is marked for layout.
    cell.setNeedsLayout();
}

namespace {

// Horizontal inset on both sides, the swatch square's side, and the vertical gap after the heading
// band and after each row.
constexpr double kPadding = 16;
constexpr double kSwatch = 14;
constexpr double kRowSpacing = 6;

} // namespace

StatsLegendAdapterDelegateCell::StatsLegendAdapterDelegateCell()
{
    selectionStyle = CellSelectionStyle::None;
    hasDividers = false;
    setBackgroundColor(ColorScheme::mainForeground());
    // Each factory adds its view to contentView, so the call order below is the subview order. The
    // cell keeps only raw pointers to them.
    auto text = [&](TextAlignment alignment) {
        Label* label = contentView().addSubview(std::make_unique<Label>());
        label->setFont(Fonts::mediumSmallText());
        label->setTextColor(ColorScheme::textNormal());
        label->setTextAlignment(alignment);
        return label;
    };
    auto value = [&] {
        Label* label = contentView().addSubview(std::make_unique<Label>());
        label->setFont(Fonts::mediumText());
        label->setTextColor(ColorScheme::textNormal());
        label->setTextAlignment(TextAlignment::Right);
        return label;
    };
    auto swatch = [&](const Color& color) {
        View* view = contentView().addSubview(std::make_unique<View>());
        view->setBackgroundColor(color);
        view->setCornerRadius(5);
        return view;
    };
    wordsBeingMemorizedTitle = text(TextAlignment::Left);
    wordsBeingMemorizedTitle->setNumberOfLines(0);
    columnTotal = text(TextAlignment::Right);
    columnPeriod = text(TextAlignment::Right);
    // Column headings wrap to at most two lines in the lighter colour, while titles set to zero
    // lines wrap freely and may grow their row.
    columnTotal->setNumberOfLines(2);
    columnPeriod->setNumberOfLines(2);
    columnTotal->setTextColor(ColorScheme::textLight());
    columnPeriod->setTextColor(ColorScheme::textLight());
    // The swatches match the chart's series colours.
    memorizedRect = swatch(ColorScheme::chartCategoryWordNewInProgress());
    memorizedTitle = text(TextAlignment::Left);
    memorizedTitle->setNumberOfLines(0);
    memorizedTotalValue = value();
    memorizedPeriodValue = value();
    reviewedRect = swatch(ColorScheme::chartCategoryWordLearned());
    reviewedTitle = text(TextAlignment::Left);
    reviewedTitle->setNumberOfLines(0);
    reviewedTotalValue = value();
    reviewedPeriodValue = value();
    learnedRect = swatch(ColorScheme::chartCategoryWordCompletelyLearned());
    learnedTitle = text(TextAlignment::Left);
    learnedTitle->setNumberOfLines(0);
    learnedTotalValue = value();
    learnedPeriodValue = value();
    alreadyKnownRect = swatch(ColorScheme::chartCategoryWordAlreadyKnown());
    alreadyKnownTitle = text(TextAlignment::Left);
    alreadyKnownTitle->setNumberOfLines(0);
    alreadyKnownTotalValue = value();
    alreadyKnownPeriodValue = value();
}

double StatsLegendAdapterDelegateCell::rowHeight() const
{
    // A row is as tall as the larger of a value line and the swatch, rounded up, plus 2. For
    // example, a line height of 19.1 gives 20 + 2 = 22.
    return std::ceil(std::max(Fonts::mediumText().lineHeight(), kSwatch)) + 2;
}

void StatsLegendAdapterDelegateCell::layoutSubviews()
{
    CustomizedTableViewCell::layoutSubviews();
    // Records the cell's own width, not the content view's, into the delegate's shared value.
    if (laidOutWidth)
        *laidOutWidth = bounds().width();
    layout(contentView().bounds().width(), true);
}

double StatsLegendAdapterDelegateCell::layout(double width, bool apply) const
{
    // Every frame follows from width alone, so apply false yields the same height layoutSubviews
    // produces. The inner width never drops below 1.
    const double inner = std::max(1.0, width - 2 * kPadding);
    double y = 12;
    const double headerHeight = wordsBeingMemorizedTitle->sizeThatFits({ inner, 0 }).height;
    if (apply)
        wordsBeingMemorizedTitle->setFrame({ kPadding, y, inner, headerHeight });
    y += headerHeight + 12;

    // The value columns widen for their headings ("Всё время") as far as the titles keep room;
    // a heading longer still wraps.
    double column = std::clamp(inner * 0.22, 64.0, 140.0);
    // Worked at width 375: inner is 343, the start is 343 × 0.22 ≈ 75.5 (inside 64…140), it widens
    // to the headings' one-line widths, then it is capped at max(64, 343 × 0.3 ≈ 102.9).
    for (const Label* heading : { columnTotal, columnPeriod })
        column = std::max(column, std::ceil(heading->sizeThatFits({ 0, 0 }).width));
    column = std::min(column, std::max(64.0, inner * 0.3));
    // Columns are placed from the right edge. With column 75.5, periodX = 375 − 16 − 75.5 = 283.5
    // and totalX = 283.5 − 75.5 − 8 = 200.
    const double periodX = width - kPadding - column;
    const double totalX = periodX - column - 8;
    const double smallLine = std::ceil(Fonts::mediumSmallText().lineHeight()) + 2;
    // The heading band is at least one small line tall, or as tall as the taller wrapped heading,
    // so both headings share one top and one height.
    const double smallHeight = std::max({ smallLine, std::ceil(columnTotal->sizeThatFits({ column, 0 }).height),
        std::ceil(columnPeriod->sizeThatFits({ column, 0 }).height) });
    if (apply) {
        columnTotal->setFrame({ totalX, y, column, smallHeight });
        columnPeriod->setFrame({ periodX, y, column, smallHeight });
    }
    y += smallHeight + kRowSpacing;

    const double rh = rowHeight();
    const std::array<std::tuple<View*, Label*, Label*, Label*>, 4> rows { {
        { memorizedRect, memorizedTitle, memorizedTotalValue, memorizedPeriodValue },
        { reviewedRect, reviewedTitle, reviewedTotalValue, reviewedPeriodValue },
        { learnedRect, learnedTitle, learnedTotalValue, learnedPeriodValue },
        { alreadyKnownRect, alreadyKnownTitle, alreadyKnownTotalValue, alreadyKnownPeriodValue },
    } };
    // Titles start 10 after the swatch and stop 4 before the total column. In the example that
    // runs from 40 to 196, a width of 156.
    const double titleX = kPadding + kSwatch + 10;
    const double titleWidth = std::max(0.0, totalX - titleX - 4);
    for (const auto& [swatch, title, total, period] : rows) {
        // A long title wraps; its row grows with it.
        const double height = std::max(rh, std::ceil(title->sizeThatFits({ titleWidth, 0 }).height));
        if (apply) {
            // The swatch and value labels keep the first-line height rh, so they stay beside the
            // title's first line while only the title grows.
            swatch->setFrame({ kPadding, y + (rh - kSwatch) / 2, kSwatch, kSwatch });
            title->setFrame({ titleX, y, titleWidth, height });
            total->setFrame({ totalX, y, column, rh });
            period->setFrame({ periodX, y, column, rh });
        }
        y += height + kRowSpacing;
    }
    // Adds 10 of bottom space; the result is the full cell height.
    return y + 10;
}

// The width is passed back unchanged, and the height comes from a measuring pass that places
// nothing.
Size StatsLegendAdapterDelegateCell::sizeThatFits(Size size) const { return { size.width, layout(size.width, false) }; }
