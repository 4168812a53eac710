/*
 * Drives the learn and review screen. The root view splits into a word area, which holds a
 * progress line, the KolodaView card stack and an undo button, and a hidden card that hosts
 * full-screen pages. The presenter calls render with each state: a StateWord goes to the stack,
 * and message, goal and rate states become hosted pages. The controller is the stack's data source
 * and delegate. cardView builds a WordCardView from the presenter's current state,
 * allowedDirections and shouldDragCard gate swipes, and onCardSwiped reports the answer. It is
 * also each card's delegate for speech, haptics and showcases. swipeDoesNotAffectWord marks a
 * discarding swipe, and m_cardLanguage records the language the card was drawn in. Deferred
 * callbacks are guarded by m_weakFactory, which the destructor invalidates first.
 */
#include "study/WordController.h"

#include "core/AnimationUtils.h"
#include "core/ColorScheme.h"
#include "core/Environment.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Label.h"
#include "platform/kit/NavigationController.h"
#include "platform/services/AppLifecycle.h"
#include "platform/services/DeviceFlags.h"
#include "study/PagedWordViewController.h"
#include "study/StudyText.h"
#include "study/ViewControllerCardView.h"
#include "ui/AlertFactory.h"
#include "ui/ProgressViews.h"
#include "ui/ShowcaseView.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "words/AudioPlayer.h"

#include <algorithm>

using namespace platform::kit;
using KitView = platform::kit::View;

namespace {

constexpr double kProgressHeight = 44;
// Height of the undo row under the stack before the small-screen adjustment.
constexpr double kUndoHeight = 56;

bool shortScreen() { return Fonts::currentDeviceClass() == Fonts::DeviceClass::SmallPhone; }

// The row of the undo button under the stack; on the shortest screen it gives the card its margin.
double undoHeight() { return shortScreen() ? kUndoHeight - 4 : kUndoHeight; }

// The screen's root view: lays out the two areas whenever its size changes.
class WordScreenView : public View {
public:
    std::function<void()> onLayout;
    const char* className() const override { return "WordScreenView"; }
    // The base layout runs first, then the hook, so layoutAreas reads the root's current safe area
    // on every size change.
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (onLayout)
            onLayout();
    }
};

// Review and new modes show currentProgress, or 0 when it is missing. Smart mode needs both the
// learned and the reviewed counts and otherwise shows no text.
std::string progressText(WordCardsAppearanceMode mode, const StateWord& state)
{
    switch (mode) {
    case WordCardsAppearanceMode::ReviewOnly:
        return localizedFormat("progress_bar_words_reviewed", state.currentProgress.value_or(0));
    case WordCardsAppearanceMode::NewOnly:
        return localizedFormat("progress_bar_new_words_learned", state.currentProgress.value_or(0));
    case WordCardsAppearanceMode::Smart:
        if (!state.wordsLearned || !state.wordsReviewed)
            return {};
        return StudyText::formatWithTexts(localized("progress_bar_mixed_mode_format"),
            { localizedFormat("progress_bar_mixed_mode_new_words_learned", *state.wordsLearned),
                localizedFormat("progress_bar_mixed_mode_words_reviewed", *state.wordsReviewed) });
    }
    return {};
}

// The goal page of a goal or countdown state, with the state's daily information.
std::unique_ptr<DailyGoalPage> makeGoalPage(const ScreenState& state)
{
    // The two countdown types are tried first. Any other state must be a DailyGoalState, or no
    // page is made.
    if (auto* countdown = dynamic_cast<const StateWordsForReviewCountdown*>(&state)) {
        auto page = std::make_unique<DailyGoalReviewController>();
        page->dailyGoalInfo = countdown->dailyProgress;
        return page;
    }
    if (auto* smart = dynamic_cast<const StateDailyGoalAndWordsForReviewCountdown*>(&state)) {
        auto page = std::make_unique<DailyGoalSmartController>();
        page->dailyGoalInfo = smart->dailyProgress;
        return page;
    }
    auto* goal = dynamic_cast<const DailyGoalState*>(&state);
    if (!goal)
        return nullptr;
    auto page = std::make_unique<DailyGoalNewOnlyController>();
    page->dailyGoalInfo = goal->dailyProgress;
    // Only a goal state that also offers continuing or reviewing shows the review button.
    page->reviewButtonVisible = dynamic_cast<const StateDailyGoalAndContinueOrReview*>(&state) != nullptr;
    return page;
}

bool sameKind(const ScreenState* a, const ScreenState* b)
{
    // Compares dynamic types. A null on either side counts as different, so the first hosted page
    // always plays the appear animation.
    return a && b && typeid(*a) == typeid(*b);
}

} // namespace

// A null presenter is replaced by a default one, so m_presenter is never null afterwards.
// iphoneWithGestures later selects a bottom margin of 34 instead of 16.
WordController::WordController(WordCardsAppearanceMode mode, std::unique_ptr<WordPresenter> presenter)
    : m_mode(mode)
    , m_presenter(presenter ? std::move(presenter) : std::make_unique<WordPresenter>())
{
    iphoneWithGestures = Environment::hasNotch();
    setTitle(localized(mode == WordCardsAppearanceMode::Smart ? "btn_mixed_mode" : "main_bottom_navigation_title_learn"));
}

WordController::~WordController()
{
    // Invalidated first so that posted or lifecycle callbacks guarded by these pointers cannot
    // reach a controller being destroyed.
    m_weakFactory.invalidateWeakPtrs();
    if (m_activeObserver)
        platform::appLifecycle().removeObserver(m_activeObserver);
    detachPresenter();
}

void WordController::loadView()
{
    auto root = std::make_unique<WordScreenView>();
    // A placeholder size only; layoutAreas sets the real frames from the safe area.
    root->setFrame({ 0, 0, 390, 844 });
    root->setBackgroundColor(ColorScheme::mainBackground());
    // The root belongs to this screen: the layout callback may use `this`.
    root->onLayout = [this] { layoutAreas(); };
    auto* raw = root.get();
    setView(std::move(root));

    auto wordState = std::make_unique<KitView>();
    // The members keep the raw pointers returned by addSubview, since the views themselves are
    // owned by their parents.
    m_wordStateView = raw->addSubview(std::move(wordState));
    auto wrapper = std::make_unique<KitView>();
    m_progressViewWrapper = m_wordStateView->addSubview(std::move(wrapper));
    m_progressLabel = m_progressViewWrapper->addSubview(std::make_unique<Label>());
    m_progressLabel->setAccessibilityIdentifier("progressLabel");
    m_progressView = m_progressViewWrapper->addSubview(std::make_unique<AnimatedProgressView>());
    m_kolodaView = m_wordStateView->addSubview(std::make_unique<KolodaView>());
    m_kolodaView->setAccessibilityIdentifier("kolodaView");
    auto undoButton = std::make_unique<Button>();
    undoButton->setImage(Image::named("ic_undo"));
    undoButton->setTintColor(ColorScheme::mainAccent());
    undoButton->setAccessibilityIdentifier("undoButton");
    undoButton->onTap(platform::guard(m_weakFactory.weakPtr(), [this] { undo(); }));
    // Starts disabled; updateProgress enables it from each word state.
    undoButton->setEnabled(false);
    m_undoButton = m_wordStateView->addSubview(std::move(undoButton));
    auto pageCard = std::make_unique<ViewControllerCardView>();
    pageCard->setBackgroundColor(ColorScheme::mainForeground());
    pageCard->setHidden(true);
    m_viewControllerCardView = raw->addSubview(std::move(pageCard));
}

// For example, with a safe area of 390 by 700, the progress wrapper is 358 wide and 44 high. The
// stack runs from 44 with height 700 - 44 - 56 = 600. The undo button sits at x 171, y 648. The
// page card is inset by 16, with a bottom margin of 34 on gesture phones and 16 elsewhere.
void WordController::layoutAreas()
{
    const Rect area = view().safeAreaRect();
    m_wordStateView->setFrame(area);
    const double width = area.width();
    m_progressViewWrapper->setFrame({ 16, 0, std::max(0.0, width - 32), kProgressHeight });
    m_progressLabel->setFrame({ 0, 4, std::max(0.0, width - 32), 20 });
    m_progressView->setFrame({ 0, 30, std::max(0.0, width - 32), AnimatedProgressView::sectionHeight });
    const double stackTop = kProgressHeight;
    const double stackHeight = std::max(0.0, area.height() - stackTop - undoHeight());
    const Rect stack { 0, stackTop, width, stackHeight };
    // A card is sized from the stack when it is made; the stack keeps its frame while one is shown.
    if (m_kolodaView->frame() != stack)
        m_kolodaView->setFrame(stack);
    m_undoButton->setFrame({ width / 2 - 24, stackTop + stackHeight + 4, 48, 48 });
    const double bottomPadding = iphoneWithGestures ? 34 : 16;
    m_viewControllerCardView->setFrame({ area.x() + 16, area.y() + 16, std::max(0.0, width - 32),
        std::max(0.0, area.height() - 16 - bottomPadding) });
}

void WordController::viewDidLoad()
{
    // The highlighted section colour follows the mode. The presenter is attached only after the
    // views are configured, so its first render finds them ready.
    MvpController::viewDidLoad();
    m_kolodaView->setClipsToBounds(true);
    m_progressLabel->setText(" ");
    m_progressLabel->setFont(Fonts::mediumSmallText());
    m_progressLabel->setTextColor(ColorScheme::textNormal());
    m_progressView->sectionColor = ColorScheme::divider();
    switch (m_mode) {
    case WordCardsAppearanceMode::Smart:
        m_progressView->highlightedSectionColor = ColorScheme::textLight();
        break;
    case WordCardsAppearanceMode::ReviewOnly:
        m_progressView->highlightedSectionColor = ColorScheme::chartCategoryWordLearned();
        break;
    case WordCardsAppearanceMode::NewOnly:
        m_progressView->highlightedSectionColor = ColorScheme::chartCategoryWordNewInProgress();
        break;
    }
    m_progressView->setNeedsDisplay();
    if (auto& makeAdsHost = studyAdsHostFactory())
        m_adsHost = makeAdsHost(*this);
    attachPresenter(*m_presenter);
    // Back in front on a later day: the figures count the new day's words.
    m_activeObserver = platform::appLifecycle().addObserver(platform::guard(m_weakFactory.weakPtr(), [this](platform::LifecycleEvent event) {
        // The observer refreshes only when the screen is in a window and the shown state dates
        // from an earlier day.
        if (event == platform::LifecycleEvent::DidBecomeActive && view().window() && m_presenter->shownStateIsFromEarlierDay())
            refreshState();
    }));
}

void WordController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    if (m_adsHost)
        m_adsHost->screenWillAppear();
    // Smart mode always refreshes on appearing; the other modes refresh only when
    // refreshesOnAppear is set.
    if (m_mode == WordCardsAppearanceMode::Smart || refreshesOnAppear)
        refreshState();
    // Settings may have changed while the screen was away: the answers are prepared anew.
    m_presenter->refreshPreparedAnswers(m_mode);
}

void WordController::detachPresenter()
{
    // A hosted page that is Detachable is detached along with the presenter.
    MvpController::detachPresenter();
    if (auto* page = m_viewControllerCardView ? dynamic_cast<Detachable*>(m_viewControllerCardView->vc()) : nullptr)
        page->detach();
}

void WordController::refreshState()
{
    // Does nothing while the screen is hidden. Without a word, the next state is loaded. A changed
    // native language or a new day reloads the whole card; otherwise only the word is reloaded.
    if (view().isHidden())
        return;
    if (!m_presenter->wordData || !m_presenter->wordData->word)
        loadNextState();
    else if ((m_cardLanguage && *m_cardLanguage != settings().nativeLanguage()) || m_presenter->shownStateIsFromEarlierDay())
        // Back from the settings with another native language, or on a later day: the card, its
        // progress and the answers prepared behind it follow.
        m_presenter->reloadShownCard(m_mode);
    else
        m_presenter->reloadShownWord();
}

void WordController::loadNextState() { m_presenter->loadState(m_mode, m_presenter->freshState(m_mode)); }

void WordController::undo() { m_presenter->undo(m_mode); }

// ---- Drawing the states ------------------------------------------------------------------------------

void WordController::render(const ScreenState* previous, const std::shared_ptr<ScreenState>& state)
{
    // A StateWord goes to the card stack and any other state to a page. firstStateShown lets later
    // pages be hosted without waiting.
    if (auto* word = dynamic_cast<StateWord*>(state.get()))
        renderWord(*word);
    else
        renderPage(previous, state);
    firstStateShown = true;
}

void WordController::updateProgress(const StateWord& state)
{
    // The undo button follows the answers, with a progress line or without one (no daily goal).
    m_undoButton->setEnabled(state.undoEnabled);
    // The progress line is hidden when either bound is missing. maxValue is at least the current
    // value, so current 12 with max 10 draws as 12 of 12.
    if (!state.currentProgress || !state.maxProgress) {
        m_progressViewWrapper->setHidden(true);
    } else {
        m_progressLabel->setText(progressText(m_mode, state));
        m_progressView->value = *state.currentProgress;
        m_progressView->maxValue = std::max(*state.currentProgress, *state.maxProgress);
        m_progressView->setNeedsDisplay();
        m_progressViewWrapper->setHidden(false);
    }
}

void WordController::renderWord(const StateWord& state)
{
    m_viewControllerCardView->setHidden(true);
    m_wordStateView->setHidden(false);
    updateProgress(state);
    // Layout is forced before any card is made, because cardView sizes the card from the stack's
    // frame.
    view().setNeedsLayout();
    view().layoutIfNeeded();
    // The first word state makes the controller the stack's source and delegate and plays the
    // appear animation. Later states redraw the shown card in place when possible and otherwise
    // reload it.
    if (!m_kolodaView->dataSource()) {
        m_kolodaView->setDelegate(this);
        m_kolodaView->setDataSource(this);
        m_kolodaView->installMainCard();
        m_kolodaView->playAppearAnimation();
    } else if (!redrawShownCard(state)) {
        m_kolodaView->reloadCard();
    }
}

bool WordController::redrawShownCard(const StateWord& state)
{
    auto* main = m_kolodaView->mainCard();
    auto* old = shownWordCard();
    const auto& data = state.wordData;
    if (!main || !old || !data || !data->word || !old->wordData() || !old->wordData()->word)
        return false;
    // Redrawing happens only for the same word and card mode with a native language that differs
    // from the one the card was drawn in. Any other case returns false and the card is reloaded.
    const bool sameCard = old->wordData()->word->id == data->word->id && old->wordData()->cardMode == data->cardMode;
    if (!sameCard || m_cardLanguage == settings().nativeLanguage())
        return false;
    // The card stays where it is, with what the learner opened on it; a new card reads the new
    // language (a card keeps the language it was first drawn in).
    const WordCardView::Shown opened = old->shown();
    auto content = cardView(*m_kolodaView, 0);
    auto* card = static_cast<WordCardView*>(content.get());
    WordCardView::Shown shown = card->shown();
    shown.translation = opened.translation;
    // An exercise that was open stays open only if the newly built card still offers it.
    shown.inputOpen = opened.inputOpen && shown.inputButton;
    shown.selectionOpen = opened.selectionOpen && shown.selectionButton;
    card->render(data, shown, false);
    main->setContentView(std::move(content));
    return true;
}

void WordController::renderPage(const ScreenState* previous, const std::shared_ptr<ScreenState>& state)
{
    m_wordStateView->setHidden(true);
    if (firstStateShown) {
        hostPage(previous, state);
        return;
    }
    // The very first state of the screen is a page: it comes on the next turn, once laid out.
    platform::RunLoop::main().post(platform::guard(m_weakFactory.weakPtr(), [this, state] { hostPage(nullptr, state); }));
}

// undoVisible is read from whichever state type carries it. Unknown states return before the page
// card is shown, leaving the word area hidden.
void WordController::hostPage(const ScreenState* previous, const std::shared_ptr<ScreenState>& state)
{
    bool undoVisible = false;
    if (auto* message = dynamic_cast<StateMessage*>(state.get()))
        undoVisible = message->undoVisible;
    else if (auto* countdown = dynamic_cast<StateWordsForReviewCountdown*>(state.get()))
        undoVisible = countdown->undoVisible;
    else if (auto* goal = dynamic_cast<DailyGoalState*>(state.get()))
        undoVisible = goal->undoVisible;
    if (auto* message = dynamic_cast<StateMessage*>(state.get())) {
        auto page = std::make_unique<MessageController>();
        page->text = message->text;
        page->action = message->action;
        page->listener = m_weakFactory.weakPtr();
        page->undoButtonVisible = undoVisible;
        m_viewControllerCardView->host(std::move(page));
    } else if (auto goalPage = makeGoalPage(*state)) {
        goalPage->delegate = m_weakFactory.weakPtr();
        goalPage->undoButtonVisible = undoVisible;
        m_viewControllerCardView->host(std::move(goalPage));
    } else if (dynamic_cast<StateRateApp*>(state.get())) {
        auto page = std::make_unique<RateAppController>();
        page->listener = rateListener();
        m_viewControllerCardView->host(std::move(page));
    } else {
        return;
    }
    if (!sameKind(previous, state.get()))
        AnimationUtils::cardAppear(*m_viewControllerCardView);
    m_viewControllerCardView->setHidden(false);
}

void WordController::setUndoEnabled(bool enabled)
{
    // When a page is showing, the undo state goes to the page if it supports undo; otherwise it
    // goes to the stack's button.
    if (m_wordStateView->isHidden()) {
        if (auto* page = dynamic_cast<StateControllerWithUndo*>(m_viewControllerCardView->vc()))
            page->setUndoVisible(enabled);
        return;
    }
    m_undoButton->setEnabled(enabled);
}

void WordController::updateCountdown()
{
    if (auto* page = dynamic_cast<DailyGoalPage*>(m_viewControllerCardView->vc()))
        page->refreshReviewHint();
}

WordCardView* WordController::shownWordCard() const { return dynamic_cast<WordCardView*>(m_kolodaView->currentCardContent()); }

void WordController::updateShownCard()
{
    auto* card = shownWordCard();
    const auto& data = m_presenter->wordData;
    if (!card || !data)
        return;
    // Re-rendered with what the learner already opened, so revealed or open parts stay as they
    // are.
    card->render(data, card->shown(), false);
}

void WordController::discardShownCard()
{
    // Set before swiping, because allowedDirections allows only an upward swipe while it is set
    // and onCardSwiped consumes it.
    swipeDoesNotAffectWord = true;
    if (m_kolodaView->swipeCard(SwipeResultDirection::up, false))
        return;
    // The stack refused (appearing, held, or a state is being computed): the next state replaces
    // the card instead, so no card is left on screen that cannot be answered.
    swipeDoesNotAffectWord = false;
    loadNextState();
}

void WordController::showErrorAlert(const std::string& message)
{
    present(AlertFactory::messageAlert(*this, view(), message, {}), true);
}

// ---- The card stack ---------------------------------------------------------------------------------

std::unique_ptr<KitView> WordController::cardView(KolodaView& koloda, int)
{
    // For example, a stack of 390 by 600 in Smart mode gives a card at 16, 16, 358 wide and 600 -
    // 16 - 16 = 568 high on a normal screen without gestures. The other modes move the card up by
    // progressViewBottomPadding. When the current state is not a StateWord, the card gets null
    // data.
    auto* state = dynamic_cast<StateWord*>(m_presenter->screenState.get());
    const Rect stack = koloda.frame();
    const double x = 16;
    const double y = m_mode == WordCardsAppearanceMode::Smart ? 16 : 16 - progressViewBottomPadding;
    const double width = std::max(0.0, stack.width() - 32);
    const double height = std::max(0.0, stack.height() - y - (iphoneWithGestures ? 34 : shortScreen() ? 6 : 16));
    auto card = std::make_unique<WordCardView>(Rect { x, y, width, height }, m_presenter->sharedSettings());
    card->setAccessibilityIdentifier("wordCard");
    card->delegate = this;
    card->setWordData(state ? state->wordData : nullptr, false, true);
    // Records the language the card is drawn in, which redrawShownCard and refreshState compare
    // against the settings.
    m_cardLanguage = settings().nativeLanguage();
    return card;
}

std::vector<SwipeResultDirection> WordController::allowedDirections(KolodaView& koloda, int)
{
    // No swipe is allowed while the presenter fetches. A discard allows only up, a word card
    // allows left and right, and any other card view allows only up.
    if (m_presenter->isFetchingNow)
        return {};
    if (swipeDoesNotAffectWord)
        return { SwipeResultDirection::up };
    KitView* content = koloda.mainCard() ? koloda.mainCard()->contentView() : nullptr;
    if (!content)
        return {};
    if (dynamic_cast<WordCardView*>(content))
        return { SwipeResultDirection::left, SwipeResultDirection::right };
    if (dynamic_cast<CardView*>(content))
        return { SwipeResultDirection::up };
    return {};
}

void WordController::onCardSwiped(KolodaView&, int, SwipeResultDirection direction)
{
    // A discarding swipe is consumed here: it loads the next state without counting toward ads or
    // reaching the presenter. A left swipe is passed to the presenter as true.
    if (swipeDoesNotAffectWord) {
        swipeDoesNotAffectWord = false;
        loadNextState();
        return;
    }
    if (m_adsHost)
        m_adsHost->countSwipe();
    m_presenter->onSwipe(direction == SwipeResultDirection::left, m_mode);
}

void WordController::onCardDragged(KolodaView& koloda, SwipeResultDirection direction, double percentage)
{
    auto* card = koloda.mainCard() ? dynamic_cast<WordCardView*>(koloda.mainCard()->contentView()) : nullptr;
    if (!card)
        return;
    // -1 means dragging left and 1 means dragging right. Any other direction, or no progress yet,
    // gives 0.
    int state = 0;
    if (percentage > 0)
        state = direction == SwipeResultDirection::left ? -1 : direction == SwipeResultDirection::right ? 1 : 0;
    card->setDragState(state);
}

void WordController::onCardReset(KolodaView& koloda)
{
    if (auto* card = koloda.mainCard() ? dynamic_cast<WordCardView*>(koloda.mainCard()->contentView()) : nullptr)
        card->setDragState(0);
}

// Runs only for a word card with a word. The ad check and the showcase are both delayed and
// guarded. A card with an input or selection exercise gets the input showcase instead of the swipe
// one, and key focus goes to the card unless a showcase is active.
void WordController::onCardShown(KolodaView&, int)
{
    auto* card = shownWordCard();
    const auto& data = m_presenter->wordData;
    if (!card || !data || !data->word)
        return;
    if (m_adsHost) {
        platform::RunLoop::main().postAfter(kBannerCheckDelay, platform::guard(m_weakFactory.weakPtr(), [this] {
            if (m_adsHost)
                m_adsHost->showAdIfDue();
        }));
    }
    // A recognition card says its word when shown (with "enable_auto_tts"); a reproduction card
    // waits for its answer.
    if (data->cardMode == WordCardMode::Recognition)
        autoSpeakWord(*data->word);
    const bool exercises = card->withInputButton || card->withSelectionButton;
    platform::RunLoop::main().postAfter(kShowcaseDelay, platform::guard(m_weakFactory.weakPtr(), [this, exercises] {
        if (exercises)
            showKeyboardInputShowcase();
        else
            showSwipeLeftShowcase();
        if (!ShowcaseDisplayer::isShowcaseActive)
            bringKeyFocusToCard();
    }));
}

bool WordController::isAutoTtsOn() const
{
    const SettingsDefaults* settings = m_presenter->sharedSettings();
    // Falls back to the global defaults when the presenter has no shared settings.
    return settings ? settings->autoTts() : SettingsDI::settingsDefaults().autoTts();
}

void WordController::autoSpeakWord(const Word& word)
{
    if (isAutoTtsOn())
        AudioPlayer::shared().playWord(word, this, false);
}

void WordController::playWord(const Word& word) { AudioPlayer::shared().playWord(word, this, true); }

bool WordController::shouldDragCard(KolodaView& koloda, int)
{
    // No drag while an exercise is in progress or before the presenter has a word.
    auto* card = koloda.mainCard() ? dynamic_cast<WordCardView*>(koloda.mainCard()->contentView()) : nullptr;
    if (!card || card->wordInputInProgress)
        return false;
    return m_presenter->wordData && m_presenter->wordData->word;
}

// ---- The word card ----------------------------------------------------------------------------------

void WordController::onWordMenuClicked(const std::shared_ptr<WordCardData>& data) { m_presenter->requestWordActions(data); }

// However the answer was revealed (by the learner, a typed answer or a guessing-game choice).
void WordController::onTranslationShown(const std::shared_ptr<WordCardData>& data, bool)
{
    // A reproduction card speaks here, on reveal, matching the recognition card speaking in
    // onCardShown.
    if (data && data->word && data->cardMode == WordCardMode::Reproduction)
        autoSpeakWord(*data->word);
}

void WordController::onWordTtsClicked(const Word& word) { playWord(word); }

void WordController::onExampleTtsClicked(const Example& example) { AudioPlayer::shared().speakForeign(example.o, true, this); }

void WordController::onMessageAction(WordCardStateHelper::MessageAction action)
{
    switch (action) {
    case WordCardStateHelper::MessageAction::LearnNewWords:
        selectStudySegment(PagedWordViewController::kLearnIndex);
        break;
    case WordCardStateHelper::MessageAction::Vocabulary:
        // Closing the category choice may bring cards back.
        if (openers.showCategorySelection)
            openers.showCategorySelection(*this, platform::guard(m_weakFactory.weakPtr(), [this] { refreshState(); }));
        break;
    case WordCardStateHelper::MessageAction::None:
        break;
    }
}

void WordController::increaseDailyGoal(const DailyProgressInfo& dailyProgress, std::int64_t increaseBy)
{
    m_presenter->increaseDailyGoal(m_mode, dailyProgress, increaseBy);
}

// Only a page of the paged learn/review view can switch to the other page.
void WordController::selectStudySegment(int index)
{
    auto* paged = dynamic_cast<PagedWordViewController*>(parent());
    if (auto* control = paged ? paged->segmentedControl() : nullptr)
        control->setSelectedIndex(index);
}

void WordController::getBackLater()
{
    // Only when the screen sits in a navigation controller.
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void WordController::performSelectionHaptic() { platform::deviceFlags().selectionChanged(); }

void WordController::onWordInputShown(std::function<void()> focus) { scheduleInputCheckShowcase(std::move(focus)); }

bool WordController::swipeLeft() { return m_kolodaView->swipeCard(SwipeResultDirection::left, false); }

bool WordController::swipeRight() { return m_kolodaView->swipeCard(SwipeResultDirection::right, false); }

std::optional<std::string> WordController::wordStatusText(const Word& word, std::optional<WordCardMode> cardMode)
{
    // A card with no mode is described as a recognition card.
    return WordStatusHelper::learningStatusText(word, cardMode.value_or(WordCardMode::Recognition));
}
