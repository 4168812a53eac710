#pragma once

#include "learning/rules/CardModes.h"
#include "persistence/NativeLanguage.h"
#include "study/DailyGoalPages.h"
#include "study/KolodaView.h"
#include "study/MessageController.h"
#include "study/StudyAdsHost.h"
#include "study/WordCardView.h"
#include "study/WordPresenter.h"
#include "study/WordView.h"
#include "ui/MvpController.h"
#include "ui/RateAppController.h"
#include "words/EditWordViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::kit {
class AlertController;
class Button;
class Label;
}
class SettingsDefaults;
class AnimatedProgressView;
class ViewControllerCardView;

// What the learning screen opens in the folders above it; each does nothing until filled.
struct WordControllerOpeners {
    // The category selection over the screen; runs the continuation once it closes.
    std::function<void(platform::kit::ViewController&, std::function<void()>)> showCategorySelection;
};

// The learning screen: draws one screen state at a time. A word state is the word state area (the
// progress line, the card stack with the word's card, the undo button); any other state is a page
// hosted in the state-page card. The screen feeds and answers the card stack and hosts the word
// card. Owns its presenter and its views; main thread.
class WordController final : public MvpController<WordView, WordPresenter>,
                             public WordView,
                             public KolodaViewDataSource,
                             public KolodaViewDelegate,
                             public WordCardViewDelegate,
                             public MessageControllerButtonClickListener,
                             public DailyGoalPageDelegate,
                             public EditWordViewControllerDelegate {
public:
    static constexpr double kSwipeThreshold = 0.1;
    static constexpr platform::Duration kBannerCheckDelay = platform::milliseconds(700);
    static constexpr platform::Duration kShowcaseDelay = platform::milliseconds(800);
    static constexpr platform::Duration kInputCheckShowcaseDelay = platform::milliseconds(500);
    // The coach marks' keys in the preference store.
    static constexpr const char* kSwipeLeftShowcaseKey = "word_swipe_left";
    static constexpr const char* kSwipeRightShowcaseKey = "word_swipe_right";
    static constexpr const char* kKeyboardInputShowcaseKey = "word_input_button";
    static constexpr const char* kGuessingGameShowcaseKey = "word_selection_button";
    static constexpr const char* kInputCheckShowcaseKey = "word_input_check";

    // A presenter over the shared services unless one is handed in (tests).
    explicit WordController(WordCardsAppearanceMode mode, std::unique_ptr<WordPresenter> presenter = nullptr);
    // A screen shown on its own (not as a page of the learn/review view) loads its state whenever it
    // appears, as smart mode always does.
    bool refreshesOnAppear = false;
    ~WordController() override;

    WordPresenter& presenter() { return *m_presenter; }
    StudyAdsHost* adsHost() const { return m_adsHost.get(); }
    WordCardsAppearanceMode mode() const { return m_mode; }
    WordControllerOpeners openers;

    bool swipeDoesNotAffectWord = false;
    bool firstLearnedWordDialogVisible = false;
    bool firstStateShown = false;
    bool iphoneWithGestures = false;

    // Outlets.
    platform::kit::View* wordStateView() const { return m_wordStateView; }
    platform::kit::View* progressViewWrapper() const { return m_progressViewWrapper; }
    platform::kit::Label* progressLabel() const { return m_progressLabel; }
    AnimatedProgressView* progressView() const { return m_progressView; }
    KolodaView* kolodaView() const { return m_kolodaView; }
    ViewControllerCardView* viewControllerCardView() const { return m_viewControllerCardView; }
    platform::kit::Button* undoButton() const { return m_undoButton; }
    double progressViewBottomPadding = 0;
    // The word card on the stack, when one is shown.
    WordCardView* shownWordCard() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void detachPresenter() override;

    void refreshState();
    void undo();
    void loadNextState();

    // WordView
    void render(const ScreenState* previous, const std::shared_ptr<ScreenState>& state) override;
    void setUndoEnabled(bool enabled) override;
    void updateProgress(const StateWord& state) override;
    void updateCountdown() override;
    void updateShownCard() override;
    void showWordActions(const std::shared_ptr<WordCardData>& data, const std::vector<Category>& categories, bool undoAllowed) override;
    void showFirstMemorizedWordDialog(std::function<void()> onDismissed) override;
    void discardShownCard() override;
    void showErrorAlert(const std::string& message) override;
    StatusDialogController* statusDialog() override { return &statusDialogController(); }

    // KolodaViewDataSource
    DragSpeed dragSpeed(KolodaView&) override { return DragSpeed::normal; }
    std::unique_ptr<platform::kit::View> cardView(KolodaView& koloda, int index) override;
    // KolodaViewDelegate
    std::vector<SwipeResultDirection> allowedDirections(KolodaView& koloda, int index) override;
    bool shouldSwipeCard(KolodaView&, int, SwipeResultDirection) override { return true; }
    void onCardSwiped(KolodaView& koloda, int index, SwipeResultDirection direction) override;
    void onCardDragged(KolodaView& koloda, SwipeResultDirection direction, double percentage) override;
    void onCardReset(KolodaView& koloda) override;
    std::optional<double> swipeThresholdMargin(KolodaView&) override { return kSwipeThreshold; }
    void onCardShown(KolodaView& koloda, int index) override;
    bool shouldDragCard(KolodaView& koloda, int index) override;
    // WordCardViewDelegate
    void onWordMenuClicked(const std::shared_ptr<WordCardData>& data) override;
    void onTranslationShown(const std::shared_ptr<WordCardData>& data, bool byUser) override;
    void onWordTtsClicked(const Word& word) override;
    void onExampleTtsClicked(const Example& example) override;
    void performSelectionHaptic() override;
    void onWordInputShown(std::function<void()> focus) override;
    void onSelectionShown() override { }
    bool swipeLeft() override;
    bool swipeRight() override;
    std::optional<std::string> wordStatusText(const Word& word, std::optional<WordCardMode> cardMode) override;
    // MessageControllerButtonClickListener
    void onMessageAction(WordCardStateHelper::MessageAction action) override;
    void onUndoClicked() override { undo(); }
    // EditWordViewControllerDelegate
    void onWordSaved(const Word& word) override;
    void onExistingWordCopied(const Word&, const std::string&) override { }
    // DailyGoalPageDelegate
    void increaseDailyGoal(const DailyProgressInfo& dailyProgress, std::int64_t increaseBy) override;
    void undoLastSwipe() override { undo(); }
    void selectStudySegment(int index) override;
    void getBackLater() override;
    platform::kit::ViewController& hostController() override { return *this; }

    // Coach marks.
    void showSwipeLeftShowcase();
    void showSwipeRightShowcase();
    void showKeyboardInputShowcase();
    void showGuessingGameShowcase();
    void showInputCheckShowcase(std::function<void()> continuation);
    void scheduleInputCheckShowcase(std::function<void()> focus);
    // Speech of the shown word: on request, and with "enable_auto_tts" by itself.
    void playWord(const Word& word);
    void autoSpeakWord(const Word& word);
    // The rate page's answers.
    void onRateClicked();
    void onRateLaterClicked();
    void onRateDontLikeClicked();
    void showSupportMail();
    // The word action sheet's own steps.
    void openWordEditor();
    void confirmWordRemoval();
    // The page hosted in the state-page card, if any.
    platform::kit::ViewController* hostedPage() const;

private:
    class RateListener;
    std::shared_ptr<RateAppListener> rateListener();
    enum class ShowcaseTarget { SwipeLeft, SwipeRight, KeyboardInput, GuessingGame, InputCheck };
    // Shows one coach mark when its preconditions hold; false when nothing was shown.
    bool showShowcase(ShowcaseTarget target, std::function<void()> next);
    bool showcasePreconditionsHold(ShowcaseTarget target) const;
    // From the keyboard the learner goes on at the card: a ring that came to rest outside this
    // screen (on the bar's back button, the first stop of a screen that came forward) goes to the
    // card's first control.
    void bringKeyFocusToCard();
    bool invertedSwipes() const;
    const SettingsDefaults& settings() const;
    std::unique_ptr<platform::kit::AlertController> makeAlert(const std::string& message);
    bool isAutoTtsOn() const;
    void renderWord(const StateWord& state);
    // Draws the card on the stack anew when the state shows it again in another native language;
    // false when the state's card is another one.
    bool redrawShownCard(const StateWord& state);
    void renderPage(const ScreenState* previous, const std::shared_ptr<ScreenState>& state);
    void hostPage(const ScreenState* previous, const std::shared_ptr<ScreenState>& state);
    void layoutAreas();

    WordCardsAppearanceMode m_mode;
    std::unique_ptr<WordPresenter> m_presenter;
    platform::kit::View* m_wordStateView = nullptr;
    platform::kit::View* m_progressViewWrapper = nullptr;
    platform::kit::Label* m_progressLabel = nullptr;
    AnimatedProgressView* m_progressView = nullptr;
    KolodaView* m_kolodaView = nullptr;
    ViewControllerCardView* m_viewControllerCardView = nullptr;
    platform::kit::Button* m_undoButton = nullptr;
    // Made when the view has loaded, when the application supplies one.
    std::unique_ptr<StudyAdsHost> m_adsHost;
    // The rate page's listener: it holds this screen weakly, the page holds it weakly.
    std::shared_ptr<RateAppListener> m_rateListener;
    // The native language the card on the stack was drawn in: it is drawn again when it changed
    // meanwhile.
    std::optional<NativeLanguage> m_cardLanguage;
    std::uint64_t m_activeObserver = 0;
    platform::WeakPtrFactory<WordController> m_weakFactory { this }; // last member
};
