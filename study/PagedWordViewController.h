#pragma once

#include "study/PagedWordPresenter.h"
#include "study/PagedWordView.h"
#include "ui/MvpController.h"
#include "ui/SegmentedControls.h"

#include <memory>

class WordController;

// The start tab's "learn" and "review" screen: two learning screens as pages, new words (index 0)
// and words due for review (index 1), switched by a two-segment control in the navigation bar.
// While the learn page shows, the review segment's badge counts the due words. Lives in a
// navigation controller, which owns it; it owns its pages and presenter. Main thread.
class PagedWordViewController : public MvpController<PagedWordView, PagedWordPresenter>,
                                public PagedWordView,
                                public CustomSegmentedControlDelegate {
public:
    static constexpr int kLearnIndex = 0;
    static constexpr int kReviewIndex = 1;

    // A presenter and pages over the shared services unless handed in (tests).
    explicit PagedWordViewController(std::unique_ptr<PagedWordPresenter> presenter = nullptr,
        std::unique_ptr<WordController> learnNewVc = nullptr, std::unique_ptr<WordController> reviewVc = nullptr);
    ~PagedWordViewController() override;

    // The page to show first; set before the view loads.
    int initialSelectedIndex = kLearnIndex;

    PagedWordPresenter& presenter() { return *m_presenter; }
    WordController* learnNewVc() const { return m_learnNewVc; }
    WordController* reviewVc() const { return m_reviewVc; }
    // The page a page index stands for.
    WordController* page(int index) const { return index == kLearnIndex ? m_learnNewVc : m_reviewVc; }

    virtual void showPage(int index);

    // PagedWordView
    CustomSegmentedControl* segmentedControl() override { return m_segmentedControl; }
    // CustomSegmentedControlDelegate
    void onSegmentSelected(int index) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didMoveToParent(platform::kit::ViewController* parent) override;

private:
    class PagedView;
    void layoutPages();
    void removePages();
    void refreshAndCount(int index);

    std::unique_ptr<PagedWordPresenter> m_presenter;
    // Held until the view loads and they become children.
    std::unique_ptr<WordController> m_pendingLearn;
    std::unique_ptr<WordController> m_pendingReview;
    WordController* m_learnNewVc = nullptr; // children once the view has loaded
    WordController* m_reviewVc = nullptr;
    CustomSegmentedControl* m_segmentedControl = nullptr; // owned by the navigation item
    platform::WeakPtrFactory<PagedWordViewController> m_weakFactory { this }; // last member
};
