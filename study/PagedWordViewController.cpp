/*
 * Runs the learn/review screen: the constructor holds both pages until viewDidLoad adopts them as
 * children and puts the segmented control in the navigation bar. Selecting a segment shows one
 * page, hides the other, refreshes the shown page, and starts the presenter's badge countdown on
 * the learn page or stops it on the review page. Appearing repeats this for the current segment,
 * and disappearing stops the countdown. Leaving the parent detaches both pages, and they are
 * destroyed on a later run-loop turn.
 */
#include "study/PagedWordViewController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/NavigationController.h"
#include "platform/kit/Window.h"
#include "study/WordController.h"

using namespace platform::kit;

// The root view: the pages fill it, laid out before the views below it.
class PagedWordViewController::PagedView : public platform::kit::View {
public:
    explicit PagedView(PagedWordViewController& owner)
        : m_owner(owner)
    {
    }
    const char* className() const override { return "PagedWordView"; }
    void layoutSubviews() override
    {
        // The pages are sized before the base pass, so the views inside them lay out against the
        // final bounds.
        m_owner.layoutPages();
        platform::kit::View::layoutSubviews();
    }

private:
    // The screen owns this view through its tree.
    PagedWordViewController& m_owner;
};

PagedWordViewController::PagedWordViewController(std::unique_ptr<PagedWordPresenter> presenter, std::unique_ptr<WordController> learnNewVc,
    std::unique_ptr<WordController> reviewVc)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<PagedWordPresenter>())
    , m_pendingLearn(learnNewVc ? std::move(learnNewVc) : std::make_unique<WordController>(WordCardsAppearanceMode::NewOnly))
    , m_pendingReview(reviewVc ? std::move(reviewVc) : std::make_unique<WordController>(WordCardsAppearanceMode::ReviewOnly))
{
    setTitle(localized("main_bottom_navigation_title_learn"));
}

PagedWordViewController::~PagedWordViewController()
{
    // Weak pointers are invalidated before the presenter is detached, so nothing reaches this
    // screen while it is being torn down.
    m_weakFactory.invalidateWeakPtrs();
    detachPresenter();
}

void PagedWordViewController::loadView()
{
    auto root = std::make_unique<PagedView>(*this);
    // This is only a starting size; layoutPages refits the pages to whatever bounds the view ends
    // up with.
    root->setFrame({ 0, 0, 390, 844 });
    root->setBackgroundColor(ColorScheme::mainBackground());
    setView(std::move(root));
}

void PagedWordViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    Rect barFrame { 0, 0, view().bounds().width(), 44 };
    // Without a navigation controller, the control falls back to a 44-point strip as wide as the
    // view.
    if (auto* navigation = navigationController())
        barFrame = navigation->navigationBar().frame();
    auto control = std::make_unique<CustomSegmentedControl>(barFrame,
        std::vector<std::string> { localized("btn_learn_new_words"), localized("btn_review_words") }, initialSelectedIndex);
    control->setAccessibilityIdentifier("pagedSegments");
    control->delegate = this;
    m_segmentedControl = control.get();
    navigationItem().setTitleView(std::move(control));

    for (auto* pending : { &m_pendingLearn, &m_pendingReview }) {
        // Each page leaves its pending holder here. The pending pointers are empty from now on,
        // and the raw pointers below are the only way to reach the pages.
        auto* page = addChild(std::move(*pending));
        view().addSubview(page->takeView());
        page->didMoveToParent(this);
        (pending == &m_pendingLearn ? m_learnNewVc : m_reviewVc) = page;
    }
    // The page visibility is settled before the presenter attaches.
    showPage(initialSelectedIndex);
    attachPresenter(*m_presenter);
}

void PagedWordViewController::layoutPages()
{
    for (WordController* page : { m_learnNewVc, m_reviewVc })
        if (page && page->isViewLoaded())
            page->view().setFrame(view().bounds());
}

void PagedWordViewController::showPage(int index)
{
    if (m_learnNewVc)
        m_learnNewVc->view().setHidden(index != kLearnIndex);
    if (m_reviewVc)
        m_reviewVc->view().setHidden(index != kReviewIndex);
}

void PagedWordViewController::refreshAndCount(int index)
{
    // Any index other than kLearnIndex picks the review page.
    if (WordController* shown = index != kLearnIndex ? m_reviewVc : m_learnNewVc)
        shown->refreshState();
    if (index == kLearnIndex)
        m_presenter->startWordsForReviewCountdown();
    else
        m_presenter->stopWordsForReviewCountdown();
}

void PagedWordViewController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    // Before the control exists, the screen falls back to initialSelectedIndex.
    refreshAndCount(m_segmentedControl ? m_segmentedControl->selectedIndex() : initialSelectedIndex);
}

void PagedWordViewController::viewWillDisappear(bool animated)
{
    MvpController::viewWillDisappear(animated);
    // No counting goes on while the screen is off screen.
    m_presenter->stopWordsForReviewCountdown();
}

void PagedWordViewController::onSegmentSelected(int index)
{
    showPage(index);
    refreshAndCount(index);
    // The typed answer of the page left behind loses its keyboard.
    if (Window* window = view().window())
        if (platform::kit::View* responder = window->firstResponder())
            responder->resignFirstResponder();
}

void PagedWordViewController::removePages()
{
    for (WordController** slot : { &m_learnNewVc, &m_reviewVc }) {
        WordController* page = *slot;
        if (!page)
            continue;
        *slot = nullptr;
        page->willMoveToParent(nullptr);
        page->detachView();
        auto removed = page->removeFromParent();
        // Destroyed on the next turn: this may run inside a callback of the page's own tree.
        std::shared_ptr<ViewController> held(std::move(removed));
        // The posted task holds the last reference, so the page is destroyed only after that task
        // has run on a later turn.
        platform::RunLoop::main().post([held] { });
    }
}

void PagedWordViewController::didMoveToParent(ViewController* parent)
{
    // The pages are removed before the base class handles the move, and only when the screen
    // leaves its parent.
    if (!parent)
        removePages();
    MvpController::didMoveToParent(parent);
}
