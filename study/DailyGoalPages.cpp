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
#include "study/StudyText.h"
#include "ui/ActionFab.h"
#include "ui/PanModalPresentable.h"

#include <algorithm>

using namespace platform::kit;

namespace {

constexpr double kMargin = 24;
constexpr double kFabHeight = 56;
constexpr double kUndoSize = 48;

// Lays labels and dividers out from the top, one under the other.
class Column {
public:
    Column(View& root, double top)
        : m_root(root)
        , m_y(top)
    {
    }

    Label* label(const std::string& identifier, const Font& font, const Color& color, double height)
    {
        auto label = std::make_unique<Label>();
        label->setFont(font);
        label->setTextColor(color);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setAccessibilityIdentifier(identifier);
        label->setFrame({ kMargin, m_y, width(), height });
        label->setAutoresizingMask(FlexibleWidth);
        m_y += height + 8;
        return m_root.addSubview(std::move(label));
    }

    void divider()
    {
        auto line = std::make_unique<View>();
        line->setBackgroundColor(ColorScheme::divider());
        line->setFrame({ kMargin, m_y + 4, width(), 1 });
        line->setAutoresizingMask(FlexibleWidth);
        m_root.addSubview(std::move(line));
        m_y += 12;
    }

    void skip(double height) { m_y += height; }

private:
    double width() const { return std::max(0.0, m_root.bounds().width() - 2 * kMargin); }
    View& m_root;
    double m_y;
};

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

void DailyGoalPage::build(Layout layout, bool secondButtonVisible)
{
    View& root = view();
    root.setBackgroundColor(ColorScheme::mainForeground());
    setTitle({});
    const double width = root.bounds().width();
    const double height = root.bounds().height();

    auto icon = std::make_unique<ImageView>(Image::named("ic_check"));
    icon->setTintColor(ColorScheme::mainAccent());
    icon->setFrame({ width / 2 - 24, 24, 48, 48 });
    icon->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    root.addSubview(std::move(icon));

    Column column(root, 84);
    if (layout != Layout::Review) {
        column.label("niceJobTitle", Fonts::hugeText(), ColorScheme::textLight(), 40)->setText(localized("achieved_goal_waiting_title"));
        column.label("goalTitle1", Fonts::mediumText(), ColorScheme::textNormal(), 24)->setText(localized("achieved_goal_title_1"));
        m_goalTitleNumber = column.label("goalTitleNumber", Fonts::title(), ColorScheme::textNormal(), 32);
        m_goalTitleNumber->setText(goalNumberText(dailyGoalInfo));
        column.label("goalTitle2", Fonts::mediumText(), ColorScheme::textNormal(), 24)->setText(localized("achieved_goal_title_2"));
    }
    if (layout == Layout::Smart)
        column.divider();
    if (layout != Layout::NewOnly) {
        m_goalReviewHint = column.label("goalReviewHint", layout == Layout::Review ? Fonts::boldSubtitle() : Fonts::mediumText(),
            ColorScheme::textNormal(), 48);
        column.divider();
        const Font helpFont = layout == Layout::Review ? Fonts::mediumText() : Fonts::mediumSmallText();
        auto* help = column.label("goalHelpText", helpFont, ColorScheme::textLight(), 96);
        help->setAttributedText(helpText(helpFont));
        help->setTextColor(ColorScheme::textLight());
    }

    const double fabWidth = std::max(0.0, width - 2 * kMargin);
    const double undoTop = std::max(0.0, height - kUndoSize - 12);
    const double secondTop = std::max(0.0, undoTop - kFabHeight - 4);
    const double firstTop = std::max(0.0, secondTop - kFabHeight - 8);

    auto first = std::make_unique<ActionFab>();
    first->setAccessibilityIdentifier("goalLearnMoreButton");
    first->setTitle(localized(layout == Layout::Review ? "btn_learn_new_words" : "btn_continue_learning_new_words"));
    first->setFrame({ kMargin, firstTop, fabWidth, kFabHeight });
    first->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    if (layout == Layout::Review)
        first->listener = platform::guard(m_weakFactory.weakPtr(), [this] { selectSegment(0); });
    else
        first->listener = platform::guard(m_weakFactory.weakPtr(), [this] { continueLearning(); });
    m_goalLearnMoreButton = root.addSubview(std::move(first));

    auto second = std::make_unique<ActionFab>();
    second->setAccessibilityIdentifier(layout == Layout::NewOnly ? "reviewWordsButton" : "finishButton");
    second->setAppearance(ActionFab::Appearance::ClearAccent, false);
    second->setTitle(localized(layout == Layout::NewOnly ? "btn_review_words" : "btn_get_back_later"));
    second->setFrame({ kMargin, secondTop, fabWidth, kFabHeight });
    second->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    if (layout == Layout::NewOnly)
        second->listener = platform::guard(m_weakFactory.weakPtr(), [this] { selectSegment(1); });
    else
        second->listener = platform::guard(m_weakFactory.weakPtr(), [this] { getBackLater(); });
    second->setHidden(!secondButtonVisible);
    m_secondButton = root.addSubview(std::move(second));

    auto undo = std::make_unique<Button>();
    undo->setImage(Image::named("ic_undo"));
    undo->setTintColor(ColorScheme::mainAccent());
    undo->setFrame({ width / 2 - kUndoSize / 2, undoTop, kUndoSize, kUndoSize });
    undo->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    undo->setAccessibilityIdentifier("pageUndo");
    // The button belongs to this page's view: the callback may use `this`.
    undo->onTap([this] { undoLastSwipe(); });
    m_undoButton = root.addSubview(std::move(undo));
    m_undoButton->setHidden(!undoButtonVisible);

    refreshReviewHint();
}

void DailyGoalPage::applyReviewHint()
{
    if (m_goalReviewHint)
        m_goalReviewHint->setText(reviewHintText(dailyGoalInfo, platform::currentClock().unixSeconds()));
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
