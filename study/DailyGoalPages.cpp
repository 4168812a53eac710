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
// and dividers. It scrolls when it does not fit.
class GoalPageContent final : public ScrollView {
public:
    GoalPageContent()
    {
        auto icon = std::make_unique<ImageView>(Image::named("ic_check"));
        icon->setTintColor(ColorScheme::mainAccent());
        m_icon = addSubview(std::move(icon));
        showsHorizontalScrollIndicator = false;
    }

    Label* label(const std::string& identifier, const Font& font, const Color& color)
    {
        auto label = std::make_unique<Label>();
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setAccessibilityIdentifier(identifier);
        Label* raw = addSubview(std::move(label));
        m_rows.push_back(raw);
        return raw;
    }

    void divider()
    {
        auto line = std::make_unique<View>();
        line->setBackgroundColor(ColorScheme::divider());
        m_rows.push_back(addSubview(std::move(line)));
    }

    // Places the rows for the current width and sets the content height.
    void layoutRows()
    {
        const double width = bounds().width();
        const double inner = std::max(0.0, width - 2 * kMargin);
        m_icon->setFrame({ width / 2 - 24, 24, 48, 48 });
        double y = 84;
        for (View* row : m_rows) {
            if (auto* label = dynamic_cast<Label*>(row)) {
                const double height = label->text().empty() ? 0 : std::ceil(label->sizeThatFits({ inner, 0 }).height);
                label->setFrame({ kMargin, y, inner, height });
                y += height + 8;
            } else {
                row->setFrame({ kMargin, y + 4, inner, 1 });
                y += 12;
            }
        }
        setContentSize({ width, y });
    }

private:
    ImageView* m_icon = nullptr;
    std::vector<View*> m_rows;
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
        auto* help = column.label("goalHelpText", helpFont, ColorScheme::textLight());
        help->setAttributedText(helpText(helpFont));
        help->setTextColor(ColorScheme::textLight());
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
    // From the bottom: the undo slot (kept while the icon is hidden, so nothing jumps when it
    // shows), the second button, the first; the text takes what is left above them.
    const double undoTop = std::max(0.0, bounds.height() - kUndoSize - 12);
    const double secondTop = std::max(0.0, undoTop - kFabHeight - 4);
    const double firstTop = std::max(0.0, secondTop - kFabHeight - 8);
    const double fabWidth = std::max(0.0, width - 2 * kMargin);
    m_undoButton->setFrame({ width / 2 - kUndoSize / 2, undoTop, kUndoSize, kUndoSize });
    m_secondButton->setFrame({ kMargin, secondTop, fabWidth, kFabHeight });
    m_goalLearnMoreButton->setFrame({ kMargin, firstTop, fabWidth, kFabHeight });
    m_content->setFrame({ 0, 0, width, std::max(0.0, firstTop - 8) });
    static_cast<GoalPageContent*>(m_content)->layoutRows();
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
