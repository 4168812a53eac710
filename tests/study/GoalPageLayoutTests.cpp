#include "StudyFixture.h"
#include "Contrast.h"

#include "core/ColorScheme.h"
#include "persistence/DailyGoal.h"
#include "platform/kit/Button.h"
#include "platform/kit/Label.h"
#include "platform/kit/ScrollView.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "study/DailyGoalPages.h"
#include "study/ViewControllerCardView.h"
#include "ui/ActionFab.h"

#include <cstdlib>

using namespace platform::kit;

namespace {

// The goal pages at the sizes the learning screen gives them, in the longest interface texts.
class GoalPageLayoutTest : public StudyTest {
protected:
    GoalPageLayoutTest() { prefs.standard().setString("ui_language", "ru"); }

    // The page in the state-page card, as the learning screen hosts it.
    template <class Page>
    Page& load(std::unique_ptr<Page> page, Size size)
    {
        auto* raw = page.get();
        raw->dailyGoalInfo = DailyGoalInfo(DailyGoal("2026-05-05", 10, 15), 15, kNow + 5400);
        raw->undoButtonVisible = true;
        window.makeKey();
        setRootViewController(window, std::make_unique<ViewController>());
        auto card = std::make_unique<ViewControllerCardView>(Rect { 0, 0, size.width, size.height });
        card->host(std::move(page));
        rootViewController(window)->view().addSubview(std::move(card));
        window.layoutIfNeeded();
        driver.advance(0.5);
        if (const char* folder = std::getenv("LEXAFY_STUDY_SCREENSHOTS"))
            driver.renderPng(std::string(folder) + "/goal-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ".png");
        return *raw;
    }

    // Every text is whole and read without scrolling, none overlaps the next, and the buttons sit
    // below the text, apart, on the page.
    static void expectNothingOverlaps(DailyGoalPage& page)
    {
        auto* content = dynamic_cast<ScrollView*>(page.content());
        ASSERT_NE(content, nullptr);
        double previousBottom = 0;
        int labels = 0;
        for (const auto& child : content->subviews()) {
            auto* label = dynamic_cast<Label*>(child.get());
            if (!label || label->text().empty())
                continue;
            ++labels;
            SCOPED_TRACE(label->text());
            EXPECT_FALSE(label->isTruncated());
            EXPECT_GE(label->frame().height(), std::floor(label->sizeThatFits({ label->frame().width(), 0 }).height));
            EXPECT_GE(label->frame().minY(), previousBottom);
            EXPECT_LE(label->frame().maxY(), content->contentSize().height);
            previousBottom = label->frame().maxY();
        }
        EXPECT_GE(labels, 2);
        const Rect text = content->frame();
        EXPECT_GT(text.height(), 0);
        const EdgeInsets inset = content->adjustedContentInset();
        EXPECT_LE(inset.top + content->contentSize().height + inset.bottom, text.height()) << "the message has to be scrolled to be read";
        std::vector<Rect> buttons { page.goalLearnMoreButton()->frame(), page.undoButton()->frame() };
        if (!page.secondButton()->isHidden())
            buttons.push_back(page.secondButton()->frame());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_LE(text.maxY(), buttons[i].minY()) << "button " << i;
            EXPECT_LE(buttons[i].maxY(), page.view().bounds().height()) << "button " << i;
            EXPECT_GE(buttons[i].minX(), 0) << "button " << i;
            EXPECT_LE(buttons[i].maxX(), page.view().bounds().width()) << "button " << i;
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i].intersects(buttons[j])) << "buttons " << i << " and " << j;
        }
    }

    Window window { *DeviceProfile::named("phone-small") };
    TestDriver driver { window };
};

TEST_F(GoalPageLayoutTest, EveryGoalPageFitsItsTextAboveTheButtons)
{
    // The smallest is the page card of the learning screen on the smallest phone.
    for (const char* language : { "ru", "en", "tr" }) {
        prefs.standard().setString("ui_language", language);
        for (Size size : { Size { 288, 335 }, Size { 320, 380 }, Size { 375, 520 }, Size { 768, 900 } }) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            expectNothingOverlaps(load(std::make_unique<DailyGoalSmartController>(), size));
            expectNothingOverlaps(load(std::make_unique<DailyGoalReviewController>(), size));
            auto newOnly = std::make_unique<DailyGoalNewOnlyController>();
            newOnly->reviewButtonVisible = true;
            expectNothingOverlaps(load(std::move(newOnly), size));
        }
    }
}

TEST_F(GoalPageLayoutTest, TheSmallestPageGivesTheTextItsHeightAndFollowsTheHint)
{
    auto& page = load(std::make_unique<DailyGoalSmartController>(), { 288, 335 });
    auto* content = dynamic_cast<ScrollView*>(page.content());
    ASSERT_NE(content, nullptr);
    EXPECT_LE(content->contentSize().height, content->bounds().height());
    // A later countdown text is laid out again at its own height.
    const double before = page.goalReviewHint()->frame().height();
    page.dailyGoalInfo = std::nullopt;
    page.refreshReviewHint();
    window.layoutIfNeeded();
    EXPECT_LT(page.goalReviewHint()->frame().height(), before);
    expectNothingOverlaps(page);
    // A page with room keeps the generous layout: the icon and the buttons' own rows.
    auto& roomy = load(std::make_unique<DailyGoalSmartController>(), { 375, 620 });
    EXPECT_GE(roomy.secondButton()->frame().minY(), roomy.goalLearnMoreButton()->frame().maxY());
    EXPECT_GE(roomy.undoButton()->frame().minY(), roomy.secondButton()->frame().maxY());
}

// The explanation under the goal is read in both appearances: every run of it keeps the page's text
// colour, not the black the marked-up text comes in.
TEST_F(GoalPageLayoutTest, TheExplanationReadsInBothAppearances)
{
    auto& page = load(std::make_unique<DailyGoalSmartController>(), { 375, 667 });
    auto* help = dynamic_cast<Label*>(page.view().viewWithAccessibilityIdentifier("goalHelpText"));
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(help->attributedText().runs().empty());
    for (auto style : { UserInterfaceStyle::Light, UserInterfaceStyle::Dark }) {
        SCOPED_TRACE(style == UserInterfaceStyle::Dark ? "dark" : "light");
        const auto background = page.view().backgroundColor().resolved(style);
        for (const auto& run : help->attributedText().runs()) {
            SCOPED_TRACE(run.text);
            const auto color = run.attributes.color.value_or(help->textColor()).resolved(style);
            EXPECT_GE(contrastRatio(color, background), 4.5);
        }
    }
}

} // namespace
