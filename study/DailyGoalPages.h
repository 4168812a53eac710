#pragma once

#include "learning/DailyGoalInfoProvider.h"
#include "platform/base/WeakPtr.h"
#include "platform/kit/ViewController.h"
#include "study/StateControllerWithUndo.h"
#include "ui/DailyGoalIncreaseDialog.h"

#include <optional>

namespace platform::kit {
class Button;
class ImageView;
class Label;
}
class ActionFab;

// The learning screen as the goal pages reach it: the goal raise, the undo of the last swipe, the
// switch of the paged learn/review view and leaving the screen.
class DailyGoalPageDelegate : public DailyGoalDelegate {
public:
    virtual void undoLastSwipe() = 0;
    // Shows the learn (0) or review (1) page when the screen sits in the paged view.
    virtual void selectStudySegment(int index) = 0;
    // Leaves the learning screen ("get back later").
    virtual void getBackLater() = 0;
    // The screen that presents the goal dialog (the page itself is not a child controller).
    virtual platform::kit::ViewController& hostController() = 0;
};

// The three pages shown once today's goal is reached or nothing is due for review:
// `DailyGoalReviewController` (countdown), `DailyGoalNewOnlyController` (goal reached, continue or
// review) and `DailyGoalSmartController` (goal reached and countdown). They share this base: the
// fields the learning screen fills before the view loads, the undo button and the button actions.
// The delegate is held weakly, as the screen holds the page. Owned by the state-page card; main
// thread.
class DailyGoalPage : public platform::kit::ViewController, public StateControllerWithUndo {
public:
    platform::WeakPtr<DailyGoalPageDelegate> delegate;
    std::optional<DailyGoalInfo> dailyGoalInfo;
    bool undoButtonVisible = false;

    void setUndoVisible(bool visible) override;
    platform::kit::Button* undoButton() const override { return m_undoButton; }
    // The review hint of the countdown pages; the screen calls it at every countdown tick.
    virtual void refreshReviewHint() { }
    void undoLastSwipe();

    platform::kit::Label* goalReviewHint() const { return m_goalReviewHint; }
    platform::kit::Label* goalTitleNumber() const { return m_goalTitleNumber; }
    ActionFab* goalLearnMoreButton() const { return m_goalLearnMoreButton; }
    ActionFab* secondButton() const { return m_secondButton; }
    // The scrolling text above the buttons.
    platform::kit::View* content() const { return m_content; }

    // The hint text for `dailyGoalInfo` at `nowSeconds` (empty without information or next time).
    static std::string reviewHintText(const std::optional<DailyGoalInfo>& info, std::int64_t nowSeconds);

    void loadView() override;

protected:
    enum class Layout { Review, NewOnly, Smart };
    void build(Layout layout, bool secondButtonVisible);
    void continueLearning();
    void selectSegment(int index);
    void getBackLater();
    void applyReviewHint();

private:
    void layoutPage();

    platform::kit::View* m_content = nullptr;
    platform::kit::Label* m_goalReviewHint = nullptr;
    platform::kit::Label* m_goalTitleNumber = nullptr;
    ActionFab* m_goalLearnMoreButton = nullptr;
    ActionFab* m_secondButton = nullptr;
    platform::kit::Button* m_undoButton = nullptr;

protected:
    platform::WeakPtrFactory<DailyGoalPage> m_weakFactory { this }; // last member
};

// No word is due for review yet: the countdown, a help text, learn new words, get back later.
class DailyGoalReviewController final : public DailyGoalPage {
public:
    void viewDidLoad() override { build(Layout::Review, true); }
    void refreshReviewHint() override { applyReviewHint(); }
};

// Today's goal of new words is reached: continue learning and, optionally, review.
class DailyGoalNewOnlyController final : public DailyGoalPage {
public:
    bool reviewButtonVisible = false;
    void viewDidLoad() override { build(Layout::NewOnly, reviewButtonVisible); }
};

// Goal reached and nothing due: the goal, the countdown, continue learning, get back later.
class DailyGoalSmartController final : public DailyGoalPage {
public:
    void viewDidLoad() override { build(Layout::Smart, true); }
    void refreshReviewHint() override { applyReviewHint(); }
};
