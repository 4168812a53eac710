/*
 * Runs the browse pager: the presenter delivers cards through showCards, the collection view shows
 * one page per card plus a finish page, and scrolling settles currentPos, which drives the header,
 * the bottom buttons, speech and the display sleep switch. Hands-free play goes through
 * speakFlashcard, whose speech completions report back to the presenter, and the presenter decides
 * the next step through revealCard and showNextCard. Every learner action on a card pauses play
 * first. words and translationShown stay the same length and index-aligned. Callbacks that may run
 * after the screen is gone are tied to its weak pointer factory.
 */
#include "study/BrowseFlashcardsController.h"

#include "core/ColorScheme.h"
#include "core/Localization.h"
#include "learning/rules/WordStatus.h"
#include "persistence/Category.h"
#include "persistence/Word.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Animation.h"
#include "platform/kit/NavigationController.h"
#include "platform/services/DeviceFlags.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/BrowseFlashcardsButton.h"
#include "study/BrowseFlashcardsFinishCell.h"
#include "study/BrowseFlashcardsHeaderView.h"
#include "study/BrowseFlashcardsSetupController.h"
#include "platform/kit/Label.h"
#include "study/BrowseFlashcardsWordCard.h"
#include "ui/ActionFab.h"
#include "ui/AlertFactory.h"
#include "words/AudioPlayer.h"
#include "words/ReportWordMistakeViewController.h"
#include "words/WordActionsDialogBuilder.h"

#include <algorithm>
#include <cmath>

using namespace platform::kit;

namespace {

// Height of each bottom button; the pager ends 8 points above the buttons, which sit 16 points
// above the bottom of the safe area.
constexpr double kButtonHeight = 52;

// The screen's root view: lays out the pager and the buttons whenever its size changes.
class BrowseScreenView : public View {
public:
    // Set by the controller in loadView; while empty, layout only lays out the subviews.
    std::function<void()> onLayout;
    const char* className() const override { return "BrowseScreenView"; }
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (onLayout)
            onLayout();
    }
};

// Compares word ids: a missing card or word counts as no id, so it matches an absent id.
bool sameWord(const std::shared_ptr<WordCardData>& card, const std::optional<int64_t>& id)
{
    const std::optional<int64_t> cardId = card && card->word ? card->word->id : std::nullopt;
    return cardId == id;
}

} // namespace

// Tests may set audioPlayer; otherwise every call goes to the shared player.
AudioPlayer& BrowseFlashcardsController::player() const { return audioPlayer ? *audioPlayer : AudioPlayer::shared(); }

void BrowseFlashcardsController::performSelectionHaptic() { platform::deviceFlags().selectionChanged(); }

// One handler for the whole process, shared by every browse screen; empty until the app installs
// it, so each caller checks it first.
std::function<void(bool)>& BrowseFlashcardsController::idleTimerDisabledHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

// With no presenter passed, one is built on the data repository from RepositoryDI.
BrowseFlashcardsController::BrowseFlashcardsController(std::unique_ptr<BrowseFlashcardsPresenter> presenter)
    : m_presenter(presenter ? std::move(presenter) : std::make_unique<BrowseFlashcardsPresenter>(RepositoryDI::dataRepository()))
{
    // The observer is removed in the destructor, so `this` outlives it.
    m_lifecycleObserver = platform::appLifecycle().addObserver([this](platform::LifecycleEvent event) { onLifecycleEvent(event); });
}

// The observer goes first so no lifecycle event reaches a screen being destroyed; the display
// switch is released whatever the play state.
BrowseFlashcardsController::~BrowseFlashcardsController()
{
    platform::appLifecycle().removeObserver(m_lifecycleObserver);
    if (idleTimerDisabledHandler())
        idleTimerDisabledHandler()(false);
}

void BrowseFlashcardsController::loadView()
{
    auto root = std::make_unique<BrowseScreenView>();
    // A starting size only; layoutAreas places everything from the safe area once the real size is
    // known.
    root->setFrame({ 0, 0, 390, 844 });
    root->setBackgroundColor(ColorScheme::mainBackground());
    // The root belongs to this screen: the layout callback may use `this`.
    root->onLayout = [this] { layoutAreas(); };
    auto* raw = root.get();
    setView(std::move(root));

    // Zero spacing makes each item exactly one page wide, so the content offset divided by the
    // width gives the page index.
    FlowLayout layout;
    layout.scrollDirection = ScrollDirection::Horizontal;
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    auto pager = std::make_unique<CollectionView>(layout);
    pager->setAccessibilityIdentifier("browsePager");
    pager->isPagingEnabled = true;
    pager->setBackgroundColor(ColorScheme::mainBackground());
    m_collectionView = raw->addSubview(std::move(pager));

    auto loading = std::make_unique<ActivityIndicator>(32);
    loading->startAnimating();
    m_loadingView = raw->addSubview(std::move(loading));

    // The root view owns the buttons; the controller keeps raw pointers to them.
    auto makeButton = [raw](const char* id) {
        auto fab = std::make_unique<BrowseFlashcardsButton>();
        fab->setAccessibilityIdentifier(id);
        return raw->addSubview(std::move(fab));
    };
    m_bottomLeftButton = makeButton("browseBackButton");
    m_bottomRightButton = makeButton("browseForwardButton");
    m_bottomCenterButton = makeButton("browseCenterButton");
}

// Example: a safe area 390 wide from y 0 to 800 puts the buttons at y 732 (800 − 52 − 16) and
// gives the pager height 724; half is (390 − 48) / 2 = 171, so back spans x 16 to 187, forward 203
// to 374, and the centre button is 187 wide around x 195.
void BrowseFlashcardsController::layoutAreas()
{
    const Rect area = view().safeAreaRect();
    const double buttonsTop = area.maxY() - kButtonHeight - 16;
    const Rect pager { area.x(), area.y(), area.width(), std::max(0.0, buttonsTop - 8 - area.y()) };
    // Only on a real size change: the items take the new page size and the offset is reset so the
    // current page stays in view; page 0 while currentPos is still -1.
    if (m_collectionView->frame() != pager) {
        const int page = std::max(0, currentPos);
        m_collectionView->setFrame(pager);
        FlowLayout layout = m_collectionView->layout();
        layout.itemSize = pager.size;
        layout.sectionInset = {};
        m_collectionView->setLayout(layout);
        m_collectionView->setContentOffset({ pager.width() * page, 0 }, false);
    }
    m_loadingView->setFrame({ area.midX() - 16, area.midY() - 16, 32, 32 });
    const double half = (area.width() - 48) / 2;
    m_bottomLeftButton->setFrame({ area.x() + 16, buttonsTop, half, kButtonHeight });
    m_bottomRightButton->setFrame({ area.x() + 32 + half, buttonsTop, half, kButtonHeight });
    m_bottomCenterButton->setFrame({ area.midX() - half / 2 - 8, buttonsTop, half + 16, kButtonHeight });
}

void BrowseFlashcardsController::viewDidLoad()
{
    MvpController::viewDidLoad();
    auto header = std::make_unique<BrowseFlashcardsHeaderView>(Rect { 0, 0, 220, 40 });
    m_headerView = header.get();
    navigationItem().setTitleView(std::move(header));

    // cellForItem dequeues by these two identifiers.
    m_collectionView->registerCell(BrowseFlashcardsWordCard::kReuseIdentifier, [] { return std::make_unique<BrowseFlashcardsWordCard>(); });
    m_collectionView->registerCell(BrowseFlashcardsFinishCell::kReuseIdentifier, [] { return std::make_unique<BrowseFlashcardsFinishCell>(); });
    m_collectionView->setDataSource(this);
    m_collectionView->setCollectionDelegate(this);

    // loadView makes every bottom button a BrowseFlashcardsButton, so this downcast holds.
    for (auto* button : { m_bottomLeftButton, m_bottomRightButton, m_bottomCenterButton })
        static_cast<BrowseFlashcardsButton*>(button)->restyle();
    // The spinner starts visible, so it is entered in the visible set for setViewVisible to fade
    // it out later.
    m_visibleViews.insert(m_loadingView);

    // All buttons start transparent; updateBottomButtons fades in the ones the mode and page call
    // for.
    m_bottomLeftButton->setAlpha(0);
    m_bottomLeftButton->setTitle(localized("btn_browse_flashcards_back"));
    m_bottomRightButton->setAlpha(0);
    m_bottomRightButton->setTitle(localized("btn_browse_flashcards_forward"));
    m_bottomCenterButton->setAlpha(0);
    m_bottomCenterButton->setTitle(localized(paused ? "btn_browse_flashcards_continue" : "btn_browse_flashcards_stop"));

    m_bottomCenterButton->listener = platform::guard(m_weakFactory.weakPtr(), [this] { togglePause(); });
    m_bottomLeftButton->listener = platform::guard(m_weakFactory.weakPtr(), [this] { scrollToPrevious(); });
    m_bottomRightButton->listener = platform::guard(m_weakFactory.weakPtr(), [this] { scrollToNext(); });

    // Unset options fall back to manual mode, recognition cards, no automatic speech and 2000 ms
    // for both the reveal and the swipe delay.
    m_presenter->setPlayback({ .mode = mode.value_or(BrowseFlashcardsMode::Manual),
        .cardMode = wordCardMode.value_or(WordCardMode::Recognition),
        .autoTts = autoTtsEnabled.value_or(false),
        .translationDelayMillis = handsFreeTranslationDelayMillis.value_or(2000),
        .swipeDelayMillis = handsFreeSwipeDelayMillis.value_or(2000) });
    attachPresenter(*m_presenter);
    // The last flag is the inverse of showTranslationAtOnce: cards start with their translation
    // hidden unless it is set.
    m_presenter->loadCards(mode.value_or(BrowseFlashcardsMode::Manual), wordStatuses, categoriesIds,
        wordCardMode.value_or(WordCardMode::Recognition), !showTranslationAtOnce.value_or(false));
}

void BrowseFlashcardsController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    // Back from the settings with another native language: the pages show its translations, the
    // ones play speaks.
    if (m_pagesLanguage && *m_pagesLanguage != SettingsDI::settingsDefaults().nativeLanguage()) {
        // m_pagesLanguage stays unset until a word page is drawn, so the first appearance never
        // reloads.
        m_pagesLanguage = SettingsDI::settingsDefaults().nativeLanguage();
        m_collectionView->reloadData();
    }
}

void BrowseFlashcardsController::onLifecycleEvent(platform::LifecycleEvent event)
{
    // Nobody watches a minimised window: the display may sleep until it comes back.
    if (event == platform::LifecycleEvent::DidEnterBackground)
        m_isWindowMinimised = true;
    else if (event == platform::LifecycleEvent::WillEnterForeground)
        m_isWindowMinimised = false;
    else
        return;
    // A paused screen (one out of sight is paused) holds nothing and leaves the switch to the
    // screen that plays.
    if (!paused)
        applyIdleTimer();
}

void BrowseFlashcardsController::viewDidAppear(bool animated)
{
    MvpController::viewDidAppear(animated);
    // Back from the pager leaves browse mode: the setup screen below leaves the stack.
    if (auto* navigation = navigationController()) {
        // Only when this screen is on top with the setup screen directly below it is the setup
        // screen removed; any other stack is left as it is.
        auto stack = navigation->viewControllers();
        if (stack.size() >= 2 && stack[stack.size() - 1] == this
            && dynamic_cast<BrowseFlashcardsSetupController*>(stack[stack.size() - 2]))
            (void)navigation->removeViewController(stack[stack.size() - 2]);
    }
    applyIdleTimer();
}

void BrowseFlashcardsController::viewDidDisappear(bool animated)
{
    // Leaving the screen always pauses, which cancels any scheduled hands-free step and releases
    // the display switch.
    paused = true;
    updatePlayState();
    MvpController::viewDidDisappear(animated);
}

int BrowseFlashcardsController::numberOfItems(CollectionView&, int)
{
    // One extra item for the finish page, and none at all without words. Example: 5 words give 6
    // items, 0 to 4 for the words and 5 for the finish page.
    return words.empty() ? 0 : int(words.size()) + 1;
}

CollectionViewCell& BrowseFlashcardsController::cellForItem(CollectionView& collectionView, IndexPath path)
{
    // The finish page's texts and listeners are set again on each dequeue, replacing those of a
    // reused cell.
    if (path.row == int(words.size())) {
        auto& cell = static_cast<BrowseFlashcardsFinishCell&>(collectionView.dequeueReusableCell(BrowseFlashcardsFinishCell::kReuseIdentifier, path));
        cell.titleView->setText(localized("browse_flashcards_you_have_looked_through_all_words"));
        cell.finishButton->setTitle(localized("browse_flashcards_btn_finish"));
        cell.restartButton->setTitle(localized("browse_flashcards_btn_to_beginning"));
        cell.finishButton->listener = platform::guard(m_weakFactory.weakPtr(), [this] {
            if (auto* navigation = navigationController())
                navigation->popViewController(true);
        });
        cell.restartButton->listener = platform::guard(m_weakFactory.weakPtr(), [this] { restartFromBeginning(); });
        return cell;
    }
    // Recorded on every word page drawn, so viewWillAppear can tell whether the native language
    // changed meanwhile.
    m_pagesLanguage = SettingsDI::settingsDefaults().nativeLanguage();
    auto& cell = static_cast<BrowseFlashcardsWordCard&>(collectionView.dequeueReusableCell(BrowseFlashcardsWordCard::kReuseIdentifier, path));
    const Size size = collectionView.bounds().size;
    // A new card view on each dequeue, inset 16 points on every side; its size clamps at zero for
    // a page smaller than 32 points.
    auto card = std::make_unique<WordCardView>(Rect { 16, 16, std::max(0.0, size.width - 32), std::max(0.0, size.height - 32) });
    card->delegate = this;
    card->setWordData(words[size_t(path.row)], translationShown[size_t(path.row)], false);
    cell.setCard(std::move(card));
    return cell;
}

WordCardView* BrowseFlashcardsController::currentCard() const
{
    if (currentPos < 0 || currentPos >= int(words.size()))
        return nullptr;
    // Null when the cell of that page is not on screen.
    auto* cell = dynamic_cast<BrowseFlashcardsWordCard*>(m_collectionView->cellForItem({ 0, currentPos }));
    return cell ? cell->card : nullptr;
}

// A page is taken only once the offset is within a third of a page of it; in the middle third
// currentPos is kept, so a half-dragged page changes nothing. Example, width 300: offset 650 gives
// p 2 and rest 50, so page 2; offset 520 gives p 1 and rest 220, so page 2; offset 450 keeps the
// page as it was.
void BrowseFlashcardsController::scrollViewDidScroll(ScrollView& scrollView)
{
    if (words.empty())
        return;
    const double w = scrollView.bounds().width();
    if (w <= 0)
        return;
    const double x = scrollView.contentOffset().x;
    const int p = int(std::floor(x / w));
    const double r = x - w * p;
    int page = currentPos;
    if (r < w / 3)
        page = p;
    else if (r > 2 * w / 3)
        page = p + 1;
    // The finish page index, words.size(), is the highest page allowed.
    page = std::clamp(page, 0, int(words.size()));
    if (page != currentPos) {
        currentPos = page;
        onPositionChanged();
    }
}

void BrowseFlashcardsController::scrollToPosition(int position, bool animated)
{
    // targetScrollPos marks where an animated scroll is heading; an unanimated scroll settles the
    // page at once, as no scroll callback will.
    targetScrollPos = position;
    const double w = m_collectionView->bounds().width();
    m_collectionView->setContentOffset({ w * position, m_collectionView->contentOffset().y }, animated);
    if (!animated) {
        currentPos = position;
        onPositionChanged();
    }
}

void BrowseFlashcardsController::scrollToNext()
{
    const double w = m_collectionView->bounds().width();
    // The live offset is rounded up, so a tap during a scroll toward the finish page does nothing;
    // the step itself is taken from currentPos.
    const int page = w > 0 ? int(std::ceil(m_collectionView->contentOffset().x / w)) : currentPos;
    if (page >= int(words.size()))
        return;
    scrollToPosition(currentPos + 1, true);
}

void BrowseFlashcardsController::scrollToPrevious()
{
    const double w = m_collectionView->bounds().width();
    // The live offset is rounded down, so a tap during a scroll toward the first page does
    // nothing.
    const int page = w > 0 ? int(std::floor(m_collectionView->contentOffset().x / w)) : currentPos;
    if (page < 1)
        return;
    scrollToPosition(currentPos - 1, true);
}

void BrowseFlashcardsController::onPositionChanged()
{
    updateHeader();
    updateBottomButtons();
    // While an animated scroll has not reached its target, only the header and buttons follow the
    // pages passed on the way.
    if (targetScrollPos != -1 && targetScrollPos != currentPos)
        return;
    // Reached or unanimated: from here the page counts as settled.
    targetScrollPos = -1;

    const bool wordPage = currentPos >= 0 && currentPos < int(words.size());
    // The presenter hears of each settled page; the shown flag counts only on a word page, and a
    // returned side is spoken automatically.
    if (auto foreign = m_presenter->pageSettled(words, currentPos, paused, wordPage && translationShown[size_t(currentPos)]))
        speakFlashcard(*words[size_t(currentPos)]->word, *foreign, true);
    applyIdleTimer();
}

void BrowseFlashcardsController::applyIdleTimer()
{
    // The display stays awake only while play goes on over a word page in a window that is not
    // minimised; the finish page and a pause let it sleep.
    if (idleTimerDisabledHandler())
        idleTimerDisabledHandler()(!paused && !m_isWindowMinimised && currentPos >= 0 && currentPos < int(words.size()));
}

void BrowseFlashcardsController::updateHeader()
{
    if (m_headerView)
        m_headerView->update(currentPos, int(words.size()));
}

void BrowseFlashcardsController::updateBottomButtons()
{
    // Manual mode shows back except on the first page and forward except on the finish page;
    // otherwise the centre button shows on every page but the finish page.
    if (mode == BrowseFlashcardsMode::Manual) {
        setViewVisible(*m_bottomLeftButton, currentPos != 0);
        setViewVisible(*m_bottomRightButton, currentPos != int(words.size()));
    } else {
        setViewVisible(*m_bottomCenterButton, currentPos != int(words.size()));
    }
}

void BrowseFlashcardsController::setViewVisible(platform::kit::View& target, bool visible)
{
    // m_visibleViews holds the requested state, not the animated one: a repeated request is
    // ignored, and a reversed one during a fade takes over.
    if (isViewShown(&target) == visible)
        return;
    if (visible)
        m_visibleViews.insert(&target);
    else
        m_visibleViews.erase(&target);
    // Unhidden first, so a fade in can be seen.
    target.setHidden(false);
    auto weak = m_weakFactory.weakPtr();
    platform::kit::View* raw = &target;
    // The views animated here are this screen's own subviews, alive as long as the screen.
    animate(0.3, [raw, visible] { raw->setAlpha(visible ? 1 : 0); }, [weak, raw, visible](bool) {
        // Hidden only if the screen still lives and no later call made the view visible again
        // while this fade ran.
        if (weak && !visible && !weak->isViewShown(raw))
            raw->setHidden(true);
    });
}

void BrowseFlashcardsController::showCards(const std::vector<std::shared_ptr<WordCardData>>& cards, int position)
{
    // Every flag starts from showTranslationAtOnce and stays index-aligned with words.
    words = cards;
    translationShown.assign(words.size(), showTranslationAtOnce.value_or(false));
    currentPos = position;
    setViewVisible(*m_loadingView, false);
    // The layout first gives the pager its real width, which scrollToPosition needs for the
    // offset.
    view().layoutIfNeeded();
    // The pages fade in from the empty pager; the changes themselves are made at once.
    transitionCrossDissolve(*m_collectionView, kCardsCrossDissolveDuration, platform::guard(m_weakFactory.weakPtr(), [this, position] {
        m_collectionView->reloadData();
        m_collectionView->setScrollEnabled(words.size() > 1);
        m_collectionView->isPagingEnabled = words.size() > 1;
        // Position 0 or below needs no scroll, so the first page is settled directly.
        if (position <= 0)
            onPositionChanged();
        else
            scrollToPosition(position, false);
        // Hands-free play starts by itself once the cards are in.
        if (mode == BrowseFlashcardsMode::HandsFree) {
            paused = false;
            updatePlayState();
        }
    }));
}

void BrowseFlashcardsController::leave()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void BrowseFlashcardsController::showNoCards()
{
    // Old pages are cleared before the alert, whose OK leaves the screen.
    if (!words.empty()) {
        words.clear();
        translationShown.clear();
        m_collectionView->reloadData();
    }
    setViewVisible(*m_loadingView, false);
    auto alert = std::make_unique<AlertController>(localized("error"), localized("import_words_error_title"));
    alert->addAction({ localized("common_ok"), AlertActionStyle::Default, platform::guard(m_weakFactory.weakPtr(), [this] { leave(); }) });
    present(std::move(alert), true);
}

void BrowseFlashcardsController::showLoadError(const std::string& message)
{
    setViewVisible(*m_loadingView, false);
    // A load error also leaves the screen once dismissed.
    present(AlertFactory::errorAlert(*this, view(), message, platform::guard(m_weakFactory.weakPtr(), [this] { leave(); })), true);
}

void BrowseFlashcardsController::showErrorAlert(const std::string& message)
{
    // An action error only informs; the screen stays.
    present(AlertFactory::messageAlert(*this, view(), message, {}), true);
}

void BrowseFlashcardsController::showCardActions(const std::shared_ptr<WordCardData>& card, const std::vector<Category>& categories)
{
    // Reset is offered only for words past NEW and the mistake report only for cards with standard
    // categories; copy, edit and remove are always offered.
    if (!card || !card->word)
        return;
    auto weak = m_weakFactory.weakPtr();
    const auto language = SettingsDI::settingsDefaults().nativeLanguage();
    WordActionsDialogBuilder builder(language, *this, view());
    if (WordStatusHelper::wordStatus(*card->word) != WordStatus::NEW) {
        builder.addReset(platform::guard(weak, [this, card] {
            statusDialogController().showProgress();
            m_presenter->resetCardWord(card);
        }));
    }
    builder.addCopy(categories, platform::guard(weak, [this, card](const std::string& categoryId) {
        statusDialogController().showProgress();
        m_presenter->copyToCategory(card, categoryId);
    }));
    if (card->hasStandardCategories) {
        builder.addReportMistake(platform::guard(weak, [this, card, language] {
            present(ReportWordMistakeViewController::create(card->word->word(), card->word->translation(language)), true);
        }));
    }
    builder.addEdit(platform::guard(weak, [this, card] {
        EditWordViewController::Options options;
        options.word = card->word;
        options.delegate = this;
        // The editor opens in the first category shown on the card, if it has any.
        if (!card->categoriesToShowOnCard.empty())
            options.categoryId = card->categoriesToShowOnCard.front().id;
        present(EditWordViewController::makeModal(std::move(options)), true);
    }));
    builder.addRemove(platform::guard(weak, [this, card] {
        auto confirm = std::make_unique<AlertController>("", localized("word_dialog_action_remove_confirmation"));
        confirm->addAction({ localized("btn_yes"), AlertActionStyle::Destructive, platform::guard(m_weakFactory.weakPtr(), [this, card] {
                                // The word count and the mode are read when the removal is
                                // confirmed, not when the menu opened.
                                m_presenter->removeCardWord(card, int(words.size()), mode.value_or(BrowseFlashcardsMode::Manual));
                            }) });
        confirm->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
        present(std::move(confirm), true);
    }));
    builder.show();
}

void BrowseFlashcardsController::removeCard(const Word& word)
{
    // Found by word id, not by card pointer.
    auto found = std::find_if(words.begin(), words.end(), [&](const auto& card) { return sameWord(card, word.id); });
    if (found == words.end())
        return;
    const int index = int(found - words.begin());
    words.erase(found);
    // The same index leaves both vectors before the pager deletes its item, so they stay aligned.
    translationShown.erase(translationShown.begin() + index);
    m_collectionView->performBatchUpdates([this, index] { m_collectionView->deleteItems({ { 0, index } }); },
        platform::guard(m_weakFactory.weakPtr(), [this](bool) {
            const double w = m_collectionView->bounds().width();
            // Once the deletion is done the page is read back from the offset, rounded up and
            // clamped to the finish page; scrolling stays on only with more than one word.
            const int page = w > 0 ? int(std::ceil(m_collectionView->contentOffset().x / w)) : 0;
            currentPos = std::clamp(page, 0, int(words.size()));
            m_collectionView->setScrollEnabled(words.size() > 1);
            onPositionChanged();
        }));
}

void BrowseFlashcardsController::updateCard(const std::shared_ptr<WordCardData>& card)
{
    if (!card || !card->word)
        return;
    auto found = std::find_if(words.begin(), words.end(), [&](const auto& c) { return sameWord(c, card->word->id); });
    if (found == words.end())
        return;
    *found = card;
    // The new card takes the old one's place, its translation flag is kept, and every page is
    // drawn again.
    m_collectionView->reloadData();
}

void BrowseFlashcardsController::restartFromBeginning()
{
    // The translations hide again unless showTranslationAtOnce is set, and the pager scrolls back
    // to the first page with animation.
    m_presenter->restartSession(words);
    translationShown.assign(words.size(), showTranslationAtOnce.value_or(false));
    m_collectionView->reloadData();
    scrollToPosition(0, true);
}

void BrowseFlashcardsController::pause()
{
    paused = true;
    updatePlayState();
}

void BrowseFlashcardsController::updatePlayState()
{
    applyIdleTimer();
    // The centre title names what a tap would do: continue while paused, stop while playing.
    if (m_bottomCenterButton)
        m_bottomCenterButton->setTitle(localized(paused ? "btn_browse_flashcards_continue" : "btn_browse_flashcards_stop"));
    if (paused) {
        // A pause cancels whatever the presenter scheduled; resuming speaks the current word again
        // on the side the presenter asks, and nothing on the finish page.
        m_presenter->cancelScheduledAction();
        return;
    }
    if (currentPos >= 0 && currentPos < int(words.size()) && words[size_t(currentPos)]->word)
        speakFlashcard(*words[size_t(currentPos)]->word, m_presenter->questionIsForeign(), true);
}

void BrowseFlashcardsController::togglePause()
{
    paused = !paused;
    updatePlayState();
}

void BrowseFlashcardsController::speakFlashcard(const Word& word, bool foreign, bool automatic)
{
    // Any pending step is cancelled first, so a new speech never races an older timer.
    m_presenter->cancelScheduledAction();
    AudioPlayer::Completion continuation;
    // A continuation is attached only when the presenter says play goes on; otherwise the speech
    // just ends.
    if (m_presenter->playsOn(paused)) {
        auto weak = m_weakFactory.weakPtr();
        continuation = foreign ? AudioPlayer::Completion(platform::guard(weak, [this] { onForeignSpeechFinished(); }))
                               : AudioPlayer::Completion(platform::guard(weak, [this] { onNativeSpeechFinished(); }));
    }
    // Automatic speech shows no alerts and goes on when it fails, so hands-free play never stalls;
    // speech the learner asked for may show the player's alerts. Either silences what plays first.
    if (foreign) {
        player().playWord(word, this, !automatic, std::move(continuation), automatic);
        return;
    }
    // An unreadable native language has nothing to say; the empty text still finishes, so play goes on.
    const auto language = SettingsDI::settingsDefaults().nativeLanguage();
    player().speakNative(word.translation(language), this, !automatic, std::move(continuation), automatic);
}

// Both completions pass the pause state as it is when the speech ends, not when it began.
void BrowseFlashcardsController::onForeignSpeechFinished() { m_presenter->speechFinished(true, paused); }

void BrowseFlashcardsController::onNativeSpeechFinished() { m_presenter->speechFinished(false, paused); }

void BrowseFlashcardsController::showCurrentTranslation()
{
    if (currentPos < 0 || currentPos >= int(words.size()))
        return;
    // A card on screen with its translation hidden reveals it itself; otherwise the reveal is
    // recorded directly, as not made by the learner.
    if (auto* card = currentCard(); card && !card->translationVisible)
        card->showTranslation(false);
    else
        onTranslationShown(words[size_t(currentPos)], false);
}

void BrowseFlashcardsController::onTranslationShown(const std::shared_ptr<WordCardData>& data, bool byUser)
{
    // Matched by the shared pointer itself, not by word id.
    auto found = std::find(words.begin(), words.end(), data);
    if (found == words.end())
        return;
    const size_t index = size_t(found - words.begin());
    translationShown[index] = true;
    // A reveal by the learner pauses play; only a reveal of the current page can start speech.
    if (byUser && !paused)
        pause();
    if (int(index) != currentPos || !data->word)
        return;
    if (auto foreign = m_presenter->translationRevealed(paused))
        speakFlashcard(*data->word, *foreign, true);
}

void BrowseFlashcardsController::onWordMenuClicked(const std::shared_ptr<WordCardData>& data)
{
    // A card menu, a spoken word, a word input or a selection all pause play first, so automatic
    // speech and page turns do not cut in.
    pause();
    m_presenter->loadCardActions(data);
}

void BrowseFlashcardsController::onWordTtsClicked(const Word& word)
{
    pause();
    speakFlashcard(word, true, false);
}

void BrowseFlashcardsController::onExampleTtsClicked(const Example& example)
{
    pause();
    player().speakForeign(example.o, true, this);
}

void BrowseFlashcardsController::onWordInputShown(std::function<void()> focus)
{
    pause();
    // The focus callback, when given, runs after the pause.
    if (focus)
        focus();
}

void BrowseFlashcardsController::onSelectionShown() { pause(); }

std::optional<std::string> BrowseFlashcardsController::wordStatusText(const Word& word, std::optional<WordCardMode>)
{
    return WordStatusHelper::browseStatusText(word);
}

void BrowseFlashcardsController::onWordSaved(const Word& word)
{
    // The page is reloaded only with a saved word id and a card mode; otherwise the edit does not
    // reach the page.
    if (word.id && wordCardMode)
        m_presenter->reloadWordCard(*word.id, categoriesIds, *wordCardMode);
}
