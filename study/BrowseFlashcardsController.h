#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"
#include "platform/base/WeakPtr.h"
#include "persistence/NativeLanguage.h"
#include "platform/kit/CollectionView.h"
#include "platform/services/AppLifecycle.h"
#include "study/BrowseFlashcardsMode.h"
#include "study/BrowseFlashcardsPresenter.h"
#include "study/BrowseFlashcardsView.h"
#include "study/WordCardView.h"
#include "ui/MvpController.h"
#include "words/EditWordViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::kit {
class ActivityIndicator;
}
class ActionFab;
class AudioPlayer;
class BrowseFlashcardsHeaderView;

// The browse screen: a horizontal pager with one page per word and a finish page after the last.
// Manual mode pages by swipes and the back and forward buttons; hands-free mode speaks the question,
// reveals and speaks the answer and turns the page by itself. Every settled page is stored so the
// session can be resumed. Owned by its navigation controller; main thread.
class BrowseFlashcardsController : public MvpController<BrowseFlashcardsView, BrowseFlashcardsPresenter>,
                                   public BrowseFlashcardsView,
                                   public WordCardViewDelegate,
                                   public EditWordViewControllerDelegate,
                                   private platform::kit::CollectionViewDataSource,
                                   private platform::kit::CollectionViewDelegate {
public:
    static constexpr double kCardsCrossDissolveDuration = 0.35;

    explicit BrowseFlashcardsController(std::unique_ptr<BrowseFlashcardsPresenter> presenter = nullptr);
    ~BrowseFlashcardsController() override;

    // Set by the creator before the view loads.
    std::vector<WordStatus> wordStatuses;
    std::vector<std::string> categoriesIds;
    std::optional<WordCardMode> wordCardMode;
    std::optional<bool> showTranslationAtOnce;
    std::optional<bool> autoTtsEnabled;
    std::optional<int64_t> handsFreeTranslationDelayMillis;
    std::optional<int64_t> handsFreeSwipeDelayMillis;
    std::optional<BrowseFlashcardsMode> mode;
    // The player that speaks the cards: the shared one unless set (tests).
    AudioPlayer* audioPlayer = nullptr;

    // State, read by tests.
    std::vector<std::shared_ptr<WordCardData>> words;
    std::vector<bool> translationShown;
    int currentPos = -1;
    int targetScrollPos = -1;
    bool paused = true;

    // Keeps the display awake while true; the app installs the platform switch. Asked for while
    // play goes on over a word page and the window is not minimised.
    static std::function<void(bool)>& idleTimerDisabledHandler();

    BrowseFlashcardsPresenter& presenter() { return *m_presenter; }
    platform::kit::CollectionView& collectionView() const { return *m_collectionView; }
    BrowseFlashcardsHeaderView& headerView() const { return *m_headerView; }
    ActionFab& bottomLeftButton() const { return *m_bottomLeftButton; }
    ActionFab& bottomRightButton() const { return *m_bottomRightButton; }
    ActionFab& bottomCenterButton() const { return *m_bottomCenterButton; }
    platform::kit::ActivityIndicator& loadingView() const { return *m_loadingView; }
    bool isViewShown(const platform::kit::View* view) const { return m_visibleViews.count(view) > 0; }
    // The card of the current page, if its cell is on screen.
    WordCardView* currentCard() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // BrowseFlashcardsView
    void showCards(const std::vector<std::shared_ptr<WordCardData>>& cards, int position) override;
    void showNoCards() override;
    void showLoadError(const std::string& message) override;
    void showErrorAlert(const std::string& message) override;
    void showCardActions(const std::shared_ptr<WordCardData>& card, const std::vector<Category>& categories) override;
    void removeCard(const Word& word) override;
    void updateCard(const std::shared_ptr<WordCardData>& card) override;
    void showNextCard() override { scrollToNext(); }
    void revealCard() override { showCurrentTranslation(); }
    StatusDialogController* statusDialog() override { return &statusDialogController(); }

    // WordCardViewDelegate
    void onWordMenuClicked(const std::shared_ptr<WordCardData>& data) override;
    void onTranslationShown(const std::shared_ptr<WordCardData>& data, bool byUser) override;
    void onWordTtsClicked(const Word& word) override;
    void onExampleTtsClicked(const Example& example) override;
    void performSelectionHaptic() override;
    void onWordInputShown(std::function<void()> focus) override;
    void onSelectionShown() override;
    bool swipeLeft() override { return false; }
    bool swipeRight() override { return false; }
    std::optional<std::string> wordStatusText(const Word& word, std::optional<WordCardMode> cardMode) override;

    // EditWordViewControllerDelegate
    void onWordSaved(const Word& word) override;
    void onExistingWordCopied(const Word&, const std::string&) override { }

    virtual void updateHeader();
    virtual void updateBottomButtons();
    virtual void setViewVisible(platform::kit::View& view, bool visible);
    virtual void onPositionChanged();
    virtual void scrollToNext();
    virtual void scrollToPrevious();
    virtual void scrollToPosition(int position, bool animated);
    virtual void speakFlashcard(const Word& word, bool foreign, bool automatic);
    void restartFromBeginning();
    void updatePlayState();
    void togglePause();
    void showCurrentTranslation();
    void onForeignSpeechFinished();
    void onNativeSpeechFinished();

private:
    int numberOfItems(platform::kit::CollectionView&, int section) override;
    platform::kit::CollectionViewCell& cellForItem(platform::kit::CollectionView&, platform::kit::IndexPath) override;
    void scrollViewDidScroll(platform::kit::ScrollView&) override;

    AudioPlayer& player() const;
    void pause();
    void applyIdleTimer();
    void layoutAreas();
    void leave();
    void onLifecycleEvent(platform::LifecycleEvent event);

    std::unique_ptr<BrowseFlashcardsPresenter> m_presenter;
    platform::kit::CollectionView* m_collectionView = nullptr;
    platform::kit::ActivityIndicator* m_loadingView = nullptr;
    BrowseFlashcardsHeaderView* m_headerView = nullptr;
    ActionFab* m_bottomLeftButton = nullptr;
    ActionFab* m_bottomRightButton = nullptr;
    ActionFab* m_bottomCenterButton = nullptr;
    std::set<const platform::kit::View*> m_visibleViews;
    // The native language the pages were drawn in: they are drawn again when it changed meanwhile.
    std::optional<NativeLanguage> m_pagesLanguage;
    bool m_isWindowMinimised = false;
    platform::AppLifecycle::ObserverId m_lifecycleObserver = 0;
    platform::WeakPtrFactory<BrowseFlashcardsController> m_weakFactory { this }; // last member
};
