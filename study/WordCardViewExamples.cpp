// The word card's examples: a table of sentence and translation rows under the revealed answer.
#include "study/WordCardView.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "persistence/WordCardData.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "ui/UiUtils.h"

#include <algorithm>

using namespace platform::kit;

namespace {

// The fade-in time of the examples table when a render asks for a fade.
constexpr double kFadeDuration = 0.5;
// The arrow turn of an open example. Cell setup and the toggle animation both use this value, so
// they agree.
constexpr double kArrowOpenRotation = 3.14;
// The height of the line across the top of the closing row.
constexpr double kLineThickness = 0.5;
constexpr const char* kClosingCell = "ExampleClosingCell";

// The plain row under the last example: a line on top and empty space.
class ExampleClosingCell : public TableViewCell {
public:
    // Nothing in the closing row can be selected, and its line takes no touches.
    ExampleClosingCell()
        : TableViewCell(TableViewCellStyle::Default, kClosingCell)
    {
        selectionStyle = CellSelectionStyle::None;
        auto line = std::make_unique<View>();
        line->setBackgroundColor(ColorScheme::divider());
        line->setUserInteractionEnabled(false);
        m_line = contentView().addSubview(std::move(line));
    }
    const char* className() const override { return "ExampleClosingCell"; }
    double lineInset = 0;
    // The line starts at lineInset and runs to the right edge. Its width is clamped at zero: a
    // 320-point cell with a 20-point inset gets a 300-point line, and an inset wider than the cell
    // gets no line rather than a negative width.
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        m_line->setFrame({ lineInset, 0, std::max(0.0, bounds().width() - lineInset), kLineThickness });
    }

private:
    View* m_line = nullptr;
};

} // namespace

// Builds the examples table only once, with zero height, and parks it in the holder until a render
// places it. The card itself is its data source and delegate. Rows size themselves from an
// estimate of 44, except the heights that exampleRowHeight fixes.
void WordCardView::createExamplesTable()
{
    auto table = std::make_unique<TableView>(TableViewStyle::Plain);
    table->setFrame({ 0, 0, bounds().width(), 0 });
    table->setBackgroundColor(ColorScheme::mainForeground());
    table->allowsSelection = false;
    table->separatorStyle = SeparatorStyle::None;
    table->registerCell(ExampleCellTop::kReuseIdentifier, [] { return std::make_unique<ExampleCellTop>(); });
    table->registerCell(ExampleCellBottom::kReuseIdentifier, [] { return std::make_unique<ExampleCellBottom>(); });
    table->registerCell(kClosingCell, [] { return std::make_unique<ExampleClosingCell>(); });
    table->setDataSource(this);
    table->setTableDelegate(this);
    table->estimatedRowHeight = 44;
    table->rowHeight = TableView::kAutomaticDimension;
    table->setAccessibilityIdentifier("examplesTable");
    // The table lives exactly as long as this card: the observer may use `this`.
    m_examplesSizeObserver = table->addContentSizeObserver([this](Size, Size size) { followExamplesContentSize(size); });
    // The raw pointer stays valid after ownership moves from the holder to the scroll view.
    m_examplesTable = table.get();
    m_examplesTableHolder = std::move(table);
}

// With no data or no word, this returns an empty static list, so the table has only the closing
// row. The static outlives every caller's reference.
const std::vector<Example>& WordCardView::shownExamples()
{
    static const std::vector<Example> none;
    if (!m_wordData || !m_wordData->word)
        return none;
    return m_wordData->word->examples(nativeLang());
}

void WordCardView::addExamplesTable(bool fade)
{
    if (!m_examplesTable)
        createExamplesTable();
    // Each render starts with every example closed and places the table one label gap below the
    // content laid out so far.
    examplesExpandState.assign(shownExamples().size(), false);
    desiredExamplesTableY = currentOffset + spaceBetweenLabels;
    TableView& table = *m_examplesTable;
    table.setFrame({ 0, desiredExamplesTableY, bounds().width(), 0 });
    table.setAlpha(1);
    // Only while the holder still owns the table is it moved into the scroll view. A table already
    // there stays put.
    if (m_examplesTableHolder)
        m_scrollView->addSubview(std::move(m_examplesTableHolder));
    table.reloadData();
    // Measures the rows once at full height, then follows the content size from here on.
    table.setFrame({ 0, desiredExamplesTableY, bounds().width(), std::max(1.0, m_scrollView->bounds().height()) });
    table.layoutIfNeeded();
    // The first layout uses estimated heights, which can change the content size. The second pass
    // measures again with the corrected frame, so the height reflects the real rows.
    followExamplesContentSize(table.contentSize());
    table.layoutIfNeeded();
    followExamplesContentSize(table.contentSize());
    if (fade) {
        table.setAlpha(0);
        // The guard drops the fade if the table has gone by then.
        animate(kFadeDuration, platform::guard(table.weakPtr(), [&table] { table.setAlpha(1); }));
    }
}

// The table is made exactly as tall as its content, so it never scrolls by itself. Size changes
// are ignored unless the table sits in this card's scroll view.
void WordCardView::followExamplesContentSize(Size size)
{
    if (!m_examplesTable || m_examplesTable->superview() != m_scrollView)
        return;
    TableView& table = *m_examplesTable;
    Rect frame = table.frame();
    frame.size.height = size.height;
    table.setFrame(frame);
    const Point offset = m_scrollView->contentOffset();
    // The scroll content is never shorter than the view plus one point, so it can always scroll.
    // For example, with a 600-point view and a table ending at 400, the content height is 601.
    const double height = std::max(table.frame().maxY(), m_scrollView->bounds().height() + 1);
    m_scrollView->setContentSize({ bounds().width(), height });
    frame = table.frame();
    frame.origin.y = desiredExamplesTableY;
    table.setFrame(frame);
    // The offset is saved before the resize and restored after it, and the table's y is set back
    // to desiredExamplesTableY, so a size change does not move what the learner is looking at.
    m_scrollView->setContentOffset(offset);
}

// For example, three examples give 7 rows: 0, 2 and 4 are sentences, 1, 3 and 5 are translations,
// and 6 is the closing row.
int WordCardView::examplesRows() { return int(shownExamples().size()) * 2 + 1; }

// An out-of-range index gives empty text. Marked parts of the sentence (o) or the translation (t)
// are set in the heavy font.
AttributedText WordCardView::exampleAttributedText(bool translation, int index)
{
    const auto& examples = shownExamples();
    if (index < 0 || std::size_t(index) >= examples.size())
        return {};
    const Example& example = examples[std::size_t(index)];
    return UiUtils::markedAttributedText(translation ? example.t : example.o, Fonts::mediumText(), Fonts::heavyText(),
        ColorScheme::textNormal());
}

// The closing row is fixed at 100 points. A translation row is zero-high while its example is
// closed: row 3 reads the state of example 1.
double WordCardView::exampleRowHeight(IndexPath indexPath)
{
    const int rows = examplesRows();
    if (indexPath.row == rows - 1)
        return kExamplesClosingRowHeight;
    if (indexPath.row % 2 == 1) {
        const std::size_t index = std::size_t(indexPath.row / 2);
        return index < examplesExpandState.size() && examplesExpandState[index] ? TableView::kAutomaticDimension : 0;
    }
    return TableView::kAutomaticDimension;
}

// cellForRow gives null for a row that is not on screen, and then nothing is changed. A missing
// colour falls back to clear.
void WordCardView::setExampleRowHighlight(int row, bool highlighted)
{
    if (!m_examplesTable)
        return;
    auto* cell = dynamic_cast<ExampleCellBase*>(m_examplesTable->cellForRow({ 0, row }));
    if (!cell)
        return;
    const auto& color = highlighted ? cell->highlightColor : cell->normalBackgroundColor;
    cell->setBackgroundColor(color.value_or(Color::clear()));
}

TableViewCell& WordCardView::exampleCell(TableView& table, IndexPath indexPath)
{
    const int rows = examplesRows();
    const double lineInset = largePadding;
    if (indexPath.row >= rows - 1) {
        auto& cell = static_cast<ExampleClosingCell&>(table.dequeueReusableCell(kClosingCell, indexPath));
        cell.setBackgroundColor(ColorScheme::mainForeground());
        cell.lineInset = lineInset;
        return cell;
    }
    const int index = indexPath.row / 2;
    // The example is copied, so the cell and the callbacks do not depend on the list staying the
    // same.
    const Example example = shownExamples()[std::size_t(index)];
    const bool hasTranslation = !example.t.empty();
    const int topRow = index * 2;
    const int bottomRow = topRow + 1;
    auto configure = [&](ExampleCellBase& cell, bool translation) {
        cell.label()->setAttributedText(exampleAttributedText(translation, index));
        cell.label()->setTextColor(ColorScheme::textNormal());
        cell.selectionStyle = CellSelectionStyle::None;
        cell.leftPadding = largePadding + 24;
        // Translation rows get 48 points less right padding than sentence rows, which can make the
        // value negative.
        cell.rightPadding = translation ? constants.exampleTtsRightPadding - 48 : constants.exampleTtsRightPadding;
        cell.setBackgroundColor(ColorScheme::mainForeground());
        cell.highlightColor = ColorScheme::mainForegroundPressed();
        cell.normalBackgroundColor = ColorScheme::mainForeground();
        cell.setNeedsLayout();
    };
    if (indexPath.row % 2 == 0) {
        auto& cell = static_cast<ExampleCellTop&>(table.dequeueReusableCell(ExampleCellTop::kReuseIdentifier, indexPath));
        configure(cell, false);
        cell.arrow()->setImage(Image::named("ic_arrow_down").withRenderingMode(RenderingMode::Template));
        cell.arrow()->setTintColor(ColorScheme::textNormal());
        // With no translation, the arrow is hidden and tapping does nothing (onClickListener is
        // cleared below).
        cell.arrow()->setHidden(!hasTranslation);
        const bool open = std::size_t(index) < examplesExpandState.size() && examplesExpandState[std::size_t(index)];
        cell.arrow()->setTransform(open ? Transform::rotation(kArrowOpenRotation) : Transform::identity());
        cell.ttsButton()->setHidden(false);
        cell.ttsButton()->setTintColor(ColorScheme::mainAccent());
        cell.ttsListener = this;
        cell.example = example;
        cell.lineInset = lineInset;
        cell.setAccessibilityIdentifier("exampleTop" + std::to_string(index));
        // Pressing a sentence highlights its translation row too, so the pair lights up together.
        // Once the card is gone, the guard ignores the call.
        cell.touchDelegate = platform::guard(cardWeakPtr(), [this, bottomRow](bool highlighted) { setExampleRowHighlight(bottomRow, highlighted); });
        if (hasTranslation)
            cell.onClickListener = platform::guard(cardWeakPtr(), [this, index] { toggleExampleExpanded(index); });
        else
            cell.onClickListener = {};
        return cell;
    }
    auto& cell = static_cast<ExampleCellBottom&>(table.dequeueReusableCell(ExampleCellBottom::kReuseIdentifier, indexPath));
    configure(cell, true);
    cell.setAccessibilityIdentifier("exampleBottom" + std::to_string(index));
    // Pressing a translation highlights its sentence row.
    cell.touchDelegate = platform::guard(cardWeakPtr(), [this, topRow](bool highlighted) {
        setExampleRowHighlight(topRow, highlighted);
        if (highlighted || !m_examplesTable)
            return;
        // The sentence row hears of the release too, so that its own pair is restored.
        if (auto* top = dynamic_cast<ExampleCellBase*>(m_examplesTable->cellForRow({ 0, topRow })); top && top->touchDelegate)
            top->touchDelegate(false);
    });
    if (hasTranslation)
        cell.onClickListener = platform::guard(cardWeakPtr(), [this, index] { toggleExampleExpanded(index); });
    else
        cell.onClickListener = {};
    return cell;
}

// Flips the example's state and reloads only its translation row. That row's height then switches
// between zero and automatic through exampleRowHeight. Bad indices and a missing table are
// ignored.
void WordCardView::toggleExampleExpanded(int index)
{
    if (!m_examplesTable || index < 0 || std::size_t(index) >= examplesExpandState.size())
        return;
    const bool open = !examplesExpandState[std::size_t(index)];
    examplesExpandState[std::size_t(index)] = open;
    const int bottomRow = index * 2 + 1;
    m_examplesTable->performBatchUpdates([&] { m_examplesTable->reloadRows({ { 0, bottomRow } }, RowAnimation::Fade); });
    if (open && m_examplesTable->superview() == m_scrollView) {
        // The opened example shows whole, sentence and translation, clear of the fade.
        m_examplesTable->layoutIfNeeded();
        // The rectangle spans the sentence and translation rows and is converted into the scroll
        // view's coordinates.
        Rect shown = m_examplesTable->rectForRow({ 0, index * 2 }).united(m_examplesTable->rectForRow({ 0, bottomRow }));
        shown = m_examplesTable->convertTo(shown, m_scrollView);
        // Adding the fade height and a small padding puts the bottom of the example above the
        // fade. CustomScrollView then adds its own extra padding.
        shown.size.height += bottomFadeHeight() + smallPadding;
        m_scrollView->scrollRectToVisible(shown, true);
    }
    // Only a visible sentence cell has its arrow animated. A cell that comes on screen later takes
    // its turn from the expand state in exampleCell.
    if (auto* top = dynamic_cast<ExampleCellTop*>(m_examplesTable->cellForRow({ 0, index * 2 }))) {
        ImageView* arrow = top->arrow();
        animate(kExampleArrowDuration, platform::guard(arrow->weakPtr(), [arrow, open] {
            arrow->setTransform(open ? Transform::rotation(kArrowOpenRotation) : Transform::identity());
        }));
    }
}

// Speech for an example is sent to the host; without a delegate, nothing happens.
void WordCardView::onExampleTts(const Example& example)
{
    if (delegate)
        delegate->onExampleTtsClicked(example);
}
