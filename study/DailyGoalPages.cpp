#include "study/DailyGoalPages.h"

#include "core/AttributedStrings.h"
#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "platform/base/Clock.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Label.h"
#include "platform/kit/ScrollView.h"
#include "study/StudyText.h"
#include "ui/ActionFab.h"
#include "ui/PanModalPresentable.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace platform::kit;

namespace {

constexpr double kMargin = 24;
constexpr double kFabHeight = 56;
constexpr double kUndoSize = 48;
// Type is never made smaller than this to fit a short page.
constexpr double kSmallestFontSize = 10;

// How tightly a page is laid out. A page takes the first of kFits (most generous first) whose text
// fits whole above the buttons, so the message is read without scrolling on every device.
struct PageFit {
    bool icon = true;            // the check mark above the text
    bool compactButtons = false; // lower buttons, the undo button beside the second one
    double labelGap = 8;         // between two texts
    double dividerGap = 12;      // the height a divider takes with its space
    double fontScale = 1;        // of the page's type, down to kSmallestFontSize
};

constexpr PageFit kFits[] = {
    {},
    { .icon = false },
    { .icon = false, .compactButtons = true },
    { .icon = false, .compactButtons = true, .labelGap = 4, .dividerGap = 8 },
    { .icon = false, .compactButtons = true, .labelGap = 4, .dividerGap = 8, .fontScale = 0.9 },
    { .icon = false, .compactButtons = true, .labelGap = 3, .dividerGap = 7, .fontScale = 0.8 },
};

// The page's root: lays its content out again whenever its size changes.
class GoalPageView final : public View {
public:
    std::function<void()> onLayout;
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (onLayout)
            onLayout();
    }
};

// The content above the buttons, top to bottom: labels as tall as their text at the page's width,
// and dividers. It scrolls only when even the tightest fit leaves it taller than its place.
class GoalPageContent final : public ScrollView {
public:
    GoalPageContent()
    {
        auto icon = std::make_unique<ImageView>(Image::named("ic_check"));
        icon->setTintColor(ColorScheme::mainAccent());
        m_icon = addSubview(std::move(icon));
        showsHorizontalScrollIndicator = false;
        // The page is placed inside the safe area by its host; the rows start at the top.
        setContentInsetAdjustmentBehavior(ContentInsetAdjustment::Never);
    }

    // `styled` gives a label its text again in another font (for marked-up text); plain labels
    // just take the font.
    Label* label(const std::string& identifier, const Font& font, const Color& color, std::function<void(Label&, const Font&)> styled = {})
    {
        auto label = std::make_unique<Label>();
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setAccessibilityIdentifier(identifier);
        Label* raw = addSubview(std::move(label));
        m_rows.push_back({ raw, font, std::move(styled) });
        if (m_rows.back().styled)
            m_rows.back().styled(*raw, font);
        return raw;
    }

    void divider()
    {
        auto line = std::make_unique<View>();
        line->setBackgroundColor(ColorScheme::divider());
        m_rows.push_back({ addSubview(std::move(line)), {}, {} });
    }

    // Places the rows for the current width as `fit` says and returns the height they take.
    double layoutRows(const PageFit& fit)
    {
        const double width = bounds().width();
        const double inner = std::max(0.0, width - 2 * kMargin);
        m_icon->setHidden(!fit.icon);
        m_icon->setFrame({ width / 2 - 24, 24, 48, 48 });
        double y = fit.icon ? 84 : 12;
        for (Row& row : m_rows) {
            if (auto* label = dynamic_cast<Label*>(row.view)) {
                applyFont(row, *label, fit.fontScale);
                const double height = label->text().empty() ? 0 : std::ceil(label->sizeThatFits({ inner, 0 }).height);
                label->setFrame({ kMargin, y, inner, height });
                y += height + (height > 0 ? fit.labelGap : 0);
            } else {
                row.view->setFrame({ kMargin, y + fit.dividerGap / 2 - 2, inner, 1 });
                y += fit.dividerGap;
            }
        }
        setContentSize({ width, y });
        return y;
    }

private:
    struct Row {
        View* view;
        Font font; // as the page asks for it, before any fitting
        std::function<void(Label&, const Font&)> styled;
    };

    static void applyFont(Row& row, Label& label, double scale)
    {
        Font font = row.font;
        if (scale < 1)
            font = font.withSize(std::max(std::min(font.size, kSmallestFontSize), font.size * scale));
        if (font == label.font())
            return;
        if (row.styled)
            row.styled(label, font);
        else
            label.setFont(font);
    }

    ImageView* m_icon = nullptr;
    std::vector<Row> m_rows;
};

// The explanation in the page's font; its plain runs take the label's colour.
AttributedText helpText(const Font& font)
{
    const std::string html = StudyText::formatWithTexts(localized("achieved_goal_help_text"), { localized("settings_review_interval_completely_learned") });
    auto text = htmlAttributedString(html);
    if (!text)
        return {};
    replaceFontKeepingTraits(*text, font);
    return *text;
}

std::string goalNumberText(const std::optional<DailyGoalInfo>& info)
{
    // A page without a raised goal shows no number rather than failing.
    if (!info || !info->dailyGoal.adjustedGoal)
        return {};
    return localizedFormat("achieved_goal_new_words", *info->dailyGoal.adjustedGoal);
}

} // namespace

std::string DailyGoalPage::reviewHintText(const std::optional<DailyGoalInfo>& info, std::int64_t nowSeconds)
{
    if (!info || !info->nextWordForReviewAppearanceTs)
        return {};
    const std::int64_t left = std::max<std::int64_t>(0, *info->nextWordForReviewAppearanceTs - nowSeconds);
    return MiscHelper::wordsWillShowUpText(left).value_or(std::string());
}

void DailyGoalPage::loadView()
{
    auto root = std::make_unique<GoalPageView>();
    root->setFrame({ 0, 0, 375, 667 });
    root->onLayout = [this] { layoutPage(); };
    setView(std::move(root));
}

void DailyGoalPage::build(Layout layout, bool secondButtonVisible)
{
    View& root = view();
    root.setBackgroundColor(ColorScheme::mainForeground());
    setTitle({});

    auto content = std::make_unique<GoalPageContent>();
    auto& column = *content;
    content->setAccessibilityIdentifier("goalPageContent");
    m_content = root.addSubview(std::move(content));
    if (layout != Layout::Review) {
        column.label("niceJobTitle", Fonts::hugeText(), ColorScheme::textLight())->setText(localized("achieved_goal_waiting_title"));
        column.label("goalTitle1", Fonts::mediumText(), ColorScheme::textNormal())->setText(localized("achieved_goal_title_1"));
        m_goalTitleNumber = column.label("goalTitleNumber", Fonts::title(), ColorScheme::textNormal());
        m_goalTitleNumber->setText(goalNumberText(dailyGoalInfo));
        column.label("goalTitle2", Fonts::mediumText(), ColorScheme::textNormal())->setText(localized("achieved_goal_title_2"));
    }
    if (layout == Layout::Smart)
        column.divider();
    if (layout != Layout::NewOnly) {
        m_goalReviewHint = column.label("goalReviewHint", layout == Layout::Review ? Fonts::boldSubtitle() : Fonts::mediumText(),
            ColorScheme::textNormal());
        column.divider();
        const Font helpFont = layout == Layout::Review ? Fonts::mediumText() : Fonts::mediumSmallText();
        column.label("goalHelpText", helpFont, ColorScheme::textLight(), [](Label& label, const Font& font) {
            label.setFont(font);
            label.setAttributedText(helpText(font));
            label.setTextColor(ColorScheme::textLight());
        });
    }

    auto first = std::make_unique<ActionFab>();
    first->setAccessibilityIdentifier("goalLearnMoreButton");
    first->setTitle(localized(layout == Layout::Review ? "btn_learn_new_words" : "btn_continue_learning_new_words"));
    if (layout == Layout::Review)
        first->listener = platform::guard(m_weakFactory.weakPtr(), [this] { selectSegment(0); });
    else
        first->listener = platform::guard(m_weakFactory.weakPtr(), [this] { continueLearning(); });
    m_goalLearnMoreButton = root.addSubview(std::move(first));

    auto second = std::make_unique<ActionFab>();
    second->setAccessibilityIdentifier(layout == Layout::NewOnly ? "reviewWordsButton" : "finishButton");
    second->setAppearance(ActionFab::Appearance::ClearAccent, false);
    second->setTitle(localized(layout == Layout::NewOnly ? "btn_review_words" : "btn_get_back_later"));
    if (layout == Layout::NewOnly)
        second->listener = platform::guard(m_weakFactory.weakPtr(), [this] { selectSegment(1); });
    else
        second->listener = platform::guard(m_weakFactory.weakPtr(), [this] { getBackLater(); });
    second->setHidden(!secondButtonVisible);
    m_secondButton = root.addSubview(std::move(second));

    auto undo = std::make_unique<Button>();
    undo->setImage(Image::named("ic_undo"));
    undo->setTintColor(ColorScheme::mainAccent());
    undo->setAccessibilityIdentifier("pageUndo");
    // The button belongs to this page's view: the callback may use `this`.
    undo->onTap([this] { undoLastSwipe(); });
    m_undoButton = root.addSubview(std::move(undo));
    m_undoButton->setHidden(!undoButtonVisible);

    refreshReviewHint();
    layoutPage();
}

void DailyGoalPage::layoutPage()
{
    if (!m_content)
        return;
    const Rect bounds = view().bounds();
    const double width = bounds.width();
    const double fabWidth = std::max(0.0, width - 2 * kMargin);
    auto& content = static_cast<GoalPageContent&>(*m_content);
    for (const PageFit& fit : kFits) {
        double firstTop = 0;
        if (!fit.compactButtons) {
            // From the bottom: the undo slot (kept while the icon is hidden, so nothing jumps when
            // it shows), the second button, the first.
            const double undoTop = std::max(0.0, bounds.height() - kUndoSize - 12);
            const double secondTop = std::max(0.0, undoTop - kFabHeight - 4);
            firstTop = std::max(0.0, secondTop - kFabHeight - 8);
            m_undoButton->setFrame({ width / 2 - kUndoSize / 2, undoTop, kUndoSize, kUndoSize });
            m_secondButton->setFrame({ kMargin, secondTop, fabWidth, kFabHeight });
            m_goalLearnMoreButton->setFrame({ kMargin, firstTop, fabWidth, kFabHeight });
        } else {
            // One row for the second button with the undo button at its start, the first above it.
            constexpr double row = 44, fab = 48;
            const double rowTop = std::max(0.0, bounds.height() - row - 6);
            firstTop = std::max(0.0, rowTop - fab - 6);
            const bool beside = !m_secondButton->isHidden();
            m_undoButton->setFrame({ beside ? kMargin - 8 : width / 2 - row / 2, rowTop, row, row });
            m_secondButton->setFrame({ kMargin + row, rowTop, std::max(0.0, fabWidth - 2 * row), row });
            m_goalLearnMoreButton->setFrame({ kMargin, firstTop, fabWidth, fab });
        }
        const double available = std::max(0.0, firstTop - 8);
        m_content->setFrame({ 0, 0, width, available });
        if (content.layoutRows(fit) <= available)
            return;
    }
}

void DailyGoalPage::applyReviewHint()
{
    if (!m_goalReviewHint)
        return;
    const std::string text = reviewHintText(dailyGoalInfo, platform::currentClock().unixSeconds());
    if (text == m_goalReviewHint->text())
        return;
    m_goalReviewHint->setText(text);
    view().setNeedsLayout();
}

void DailyGoalPage::setUndoVisible(bool visible)
{
    undoButtonVisible = visible;
    if (m_undoButton)
        m_undoButton->setHidden(!visible);
}

void DailyGoalPage::undoLastSwipe()
{
    if (auto* target = delegate.get())
        target->undoLastSwipe();
}

void DailyGoalPage::selectSegment(int index)
{
    if (auto* target = delegate.get())
        target->selectStudySegment(index);
}

void DailyGoalPage::getBackLater()
{
    if (auto* target = delegate.get())
        target->getBackLater();
}

void DailyGoalPage::continueLearning()
{
    auto* target = delegate.get();
    if (!target || !dailyGoalInfo)
        return;
    presentPanModal(target->hostController(), DailyGoalIncreaseDialog::create(target, dailyGoalInfo));
}
