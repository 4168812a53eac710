// The learning screen's coach marks, rate answers, support mail and dialogs.
#include "study/WordController.h"

#include "core/Analytics.h"
#include "core/DI.h"
#include "core/Environment.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "core/RatingDefaults.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/Button.h"
#include "platform/kit/Image.h"
#include "platform/kit/Window.h"
#include "platform/services/MailComposer.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/CardBigButton.h"
#include "study/CardHintButton.h"
#include "study/ViewControllerCardView.h"
#include "ui/BottomAlertViewController.h"
#include "ui/PanModalPresentable.h"
#include "ui/ShowcaseView.h"
#include "ui/UiUtils.h"
#include "words/ReportWordMistakeViewController.h"
#include "words/WordActionsDialogBuilder.h"

using namespace platform::kit;

namespace {

// Holds the keyboard for the typed-answer field, which may only be focused once its coach mark has
// come and gone: the first key closes the mark, focuses the field and reaches it (Return and Escape
// only close the mark). Sits in the learning screen's view, so it goes with the screen.
class AnswerKeyCatcher final : public View {
public:
    // Takes the callback that focuses the answer field and a flag it shares with
    // scheduleInputCheckShowcase. The flag is set on the first key, which keeps the delayed mark
    // from appearing for this card.
    explicit AnswerKeyCatcher(std::function<void()> focus, std::shared_ptr<bool> typed)
        : m_focus(std::move(focus))
        , m_typed(std::move(typed))
    {
        // It takes no touches; it only has to hold the keyboard until the field can have it.
        setUserInteractionEnabled(false);
    }
    const char* className() const override { return "AnswerKeyCatcher"; }
    // While retiring it refuses the keyboard, so a late focus request cannot bring keys back to a
    // catcher that is about to be removed.
    bool canBecomeFirstResponder() const override { return !m_leaving; }
    // Typed text and deletions both go through handOver: the keyboard moves to the field first,
    // then the key is replayed there.
    void insertText(const std::string& text) override { handOver([&](View& field) { field.insertText(text); }); }
    void deleteBackward() override { handOver([](View& field) { field.deleteBackward(); }); }
    bool keyCommand(const std::string& key) override
    {
        // Return and Escape close the mark and do nothing more: nothing is typed yet, and the
        // field would take Return as an empty answer that costs an attempt.
        if (key == "Return" || key == "Escape")
            handOver([](View&) { });
        else
            handOver([&](View& field) { field.keyCommand(key); });
        // Every key counts as handled here, so none travels on past the catcher.
        return true;
    }
    // Losing the keyboard in any way ends the catcher, whether the field is focused or another
    // control takes the keyboard.
    void didResignFirstResponder() override { retire(); }
    // Done: the field has the keyboard, or nothing will.
    void retire()
    {
        // retire can be reached several times: from handOver, from the continuation, and from
        // didResignFirstResponder, which resignFirstResponder below triggers. The flag lets only
        // the first call through.
        if (m_leaving)
            return;
        // Set before resigning, so the re-entrant call from didResignFirstResponder returns at
        // once.
        m_leaving = true;
        resignFirstResponder();
        // Removed on a later turn: this call may come from inside the catcher.
        platform::RunLoop::main().post([alive = weakPtr()] {
            if (alive) {
                // Taking ownership back from the superview and letting the local pointer go at the
                // end of the block destroys the catcher.
                std::unique_ptr<View> gone = alive->removeFromSuperview();
            }
        });
    }

private:
    template <class Deliver>
    void handOver(Deliver&& deliver)
    {
        Window* window = this->window();
        // With no window there is no mark and no field, so the key is dropped and the catcher
        // stays.
        if (!window)
            return;
        *m_typed = true;
        // Only marks with the input-check key are closed; any other coach mark on the window
        // stays.
        for (const auto& view : window->subviews())
            if (auto* mark = dynamic_cast<ShowcaseView*>(view.get()); mark && mark->key() == std::string(WordController::kInputCheckShowcaseKey))
                mark->dismiss();
        const std::function<void()> focus = m_focus; // focusing the field retires this catcher
        if (focus)
            focus();
        // After focusing, the window's first responder is expected to be the field. If the
        // keyboard is still with the catcher or with nothing, the key is not replayed. For
        // example, an empty focus callback leaves this catcher as first responder, so deliver is
        // skipped and the catcher still retires.
        View* field = window->firstResponder();
        if (field && field != this)
            deliver(*field);
        // One key always ends the catcher, so every later key goes straight to the field.
        retire();
    }

    std::function<void()> m_focus;
    std::shared_ptr<bool> m_typed;
    bool m_leaving = false;
};

} // namespace

// ---- Rate page ------------------------------------------------------------------------------------------

// Forwards the rate page's answers to the screen while it exists.
class WordController::RateListener final : public RateAppListener {
public:
    explicit RateListener(platform::WeakPtr<WordController> screen) : m_screen(std::move(screen)) { }
    void rateClicked() override
    {
        // The page may answer after the screen is gone; the weak pointer then turns the answer
        // into nothing.
        if (m_screen)
            m_screen->onRateClicked();
    }
    void laterClicked() override
    {
        if (m_screen)
            m_screen->onRateLaterClicked();
    }
    void dontLikeClicked() override
    {
        if (m_screen)
            m_screen->onRateDontLikeClicked();
    }

private:
    platform::WeakPtr<WordController> m_screen;
};

// Made on first use and then reused, so every rate page shown by this screen answers through the
// same listener.
std::shared_ptr<RateAppListener> WordController::rateListener()
{
    if (!m_rateListener)
        m_rateListener = std::make_shared<RateListener>(m_weakFactory.weakPtr());
    return m_rateListener;
}

void WordController::onRateClicked()
{
    // Each rate answer logs its own event, updates the rating state and then moves on with
    // loadNextState, so the page is left whichever answer is chosen.
    Analytics::logEvent("rate_app_like");
    const RemoteConfig* remoteConfig = m_presenter->remoteConfig();
    // Uses the presenter's remote config when it has one, otherwise the shared one. The rating
    // preferences and settings below fall back the same way.
    MiscHelper::rateApp(remoteConfig ? *remoteConfig : static_cast<const RemoteConfig&>(DI::remoteConfig()));
    loadNextState();
}

void WordController::onRateLaterClicked()
{
    Analytics::logEvent("rate_app_later");
    RatingDefaults* rating = m_presenter->ratingPreferences();
    (rating ? *rating : DI::ratingDefaults()).setLastRateAlert(platform::currentClock().unixSeconds());
    loadNextState();
}

void WordController::onRateDontLikeClicked()
{
    Analytics::logEvent("rate_app_dont_like");
    RatingDefaults& rating = m_presenter->ratingPreferences() ? *m_presenter->ratingPreferences() : DI::ratingDefaults();
    rating.setLastRateAlert(platform::currentClock().unixSeconds());
    // Besides the timestamp, "don't like" also marks the app as rated before offering the support
    // mail.
    rating.setIsRated(true);
    // The mail composer or its fallback alert is presented before the next state loads, so it
    // opens over the screen while the next state renders beneath.
    showSupportMail();
    loadNextState();
}

std::unique_ptr<AlertController> WordController::makeAlert(const std::string& message)
{
    // No title: the alert shows only the message.
    auto alert = std::make_unique<AlertController>("", message, AlertControllerStyle::Alert);
    const UserInterfaceStyle style = view().effectiveUserInterfaceStyle();
    // Carries the screen's light or dark style onto the alert, but only when the screen has a
    // definite one.
    if (style != UserInterfaceStyle::Unspecified)
        alert->overrideUserInterfaceStyle = style;
    const Rect bounds = view().bounds();
    // The screen's centre is converted to window coordinates and used as the anchor when the alert
    // is shown as a popover.
    alert->popoverSourcePoint = view().convertTo({ bounds.midX(), bounds.midY() }, nullptr);
    return alert;
}

void WordController::showSupportMail()
{
    auto& composer = platform::mailComposer();
    if (composer.canSendMail()) {
        // The composer is filled from the localized support_email text and the app's display name;
        // its result is ignored.
        composer.present(*this, { localized("support_email"), Environment::appDisplayName(), "" }, [](platform::MailComposeResult) { });
        return;
    }
    // Without mail on the device, an alert with a single OK button stands in for the composer.
    auto alert = makeAlert(localized("email_not_supported"));
    alert->addAction({ localized("common_ok"), AlertActionStyle::Default, {} });
    present(std::move(alert), true);
}

// ---- First memorized word ---------------------------------------------------------------------------------

void WordController::showFirstMemorizedWordDialog(std::function<void()> onDismissed)
{
    // Set before presenting and cleared on dismissal. While it is set, showcasePreconditionsHold
    // keeps the keyboard-input mark from appearing over the dialog.
    firstLearnedWordDialogVisible = true;
    // A stored text naming no mode counts as recognition; none stored, as reproduction.
    const LearningWordCardMode mode = settings().learningWordCardMode();
    // A shared schedule gets the one-way message; any other mode gets the two-way one.
    const char* key = isSharedSchedule(mode) ? "first_memorized_word_dialog_message_one_way" : "first_memorized_word_dialog_message_two_way";
    auto sheet = std::make_unique<BottomAlertViewController>();
    sheet->titleString = localized("first_memorized_word_dialog_title");
    sheet->text = AttributedText(localized(key));
    sheet->icon = Image::named("ic_mission");
    sheet->primaryButtonTitle = localized("achieved_goal_continue");
    // The flag is cleared only while the screen exists, but the caller's onDismissed runs either
    // way.
    sheet->onDismissed = [screen = m_weakFactory.weakPtr(), onDismissed = std::move(onDismissed)] {
        if (screen)
            screen->firstLearnedWordDialogVisible = false;
        if (onDismissed)
            onDismissed();
    };
    presentPanModal(*this, std::move(sheet));
}

// ---- Word actions -------------------------------------------------------------------------------------------

void WordController::showWordActions(const std::shared_ptr<WordCardData>& data, const std::vector<Category>& categories, bool undoAllowed)
{
    // Without a word there is nothing to act on, so no sheet is shown.
    if (!data || !data->word)
        return;
    const Word& word = *data->word;
    const NativeLanguage language = settings().nativeLanguage();
    WordActionsDialogBuilder builder(language, *this, view());
    auto weak = m_weakFactory.weakPtr();
    if (undoAllowed)
        builder.addUndoLastSwipe(platform::guard(weak, [this] { undo(); }));
    // A word past NEW can be reset; a NEW word can be postponed instead. Only one of the two is
    // ever offered.
    if (WordStatusHelper::wordStatus(word.queueRecognition, word.queueReproduction) != WordStatus::NEW)
        builder.addReset(platform::guard(weak, [this] { m_presenter->resetShownWord(); }));
    else
        builder.addPostpone(platform::guard(weak, [this] { m_presenter->postponeShownWord(m_mode); }));
    // Every action is guarded by the weak pointer, so choosing it after the screen is gone does
    // nothing.
    builder.addCopy(categories, platform::guard(weak, [this](const std::string& categoryId) { m_presenter->copyShownWordToCategory(categoryId); }));
    if (data->hasStandardCategories) {
        // Text and translation are captured by value, so the report uses the word as it was when
        // the sheet was built.
        const std::string text = word.word();
        const std::string translation = word.translation(language);
        builder.addReportMistake(platform::guard(weak, [this, text, translation] {
            present(ReportWordMistakeViewController::create(text, translation), true);
        }));
    }
    builder.addEdit(platform::guard(weak, [this] { openWordEditor(); }));
    builder.addRemove(platform::guard(weak, [this] { confirmWordRemoval(); }));
    builder.show();
}

void WordController::openWordEditor()
{
    // Reads the presenter's word data at the time the action runs, not the data the sheet was
    // built from.
    const auto& data = m_presenter->wordData;
    if (!data || !data->word)
        return;
    std::optional<std::string> categoryId;
    // The first category shown on the card becomes the editor's category; there is none when the
    // card shows no category.
    if (!data->categoriesToShowOnCard.empty())
        categoryId = data->categoriesToShowOnCard.front().id;
    // This screen is the delegate, so a saved word comes back through onWordSaved.
    EditWordViewController::show(*this, { .categoryId = categoryId, .word = *data->word, .delegate = this });
}

void WordController::confirmWordRemoval()
{
    auto alert = makeAlert(localized("word_dialog_action_remove_confirmation"));
    // The word is removed only through the destructive choice; Cancel does nothing.
    alert->addAction({ localized("btn_yes"), AlertActionStyle::Destructive,
        platform::guard(m_weakFactory.weakPtr(), [this] { m_presenter->removeShownWord(); }) });
    alert->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
    present(std::move(alert), true);
}

void WordController::onWordSaved(const Word& word)
{
    // The saved word replaces the one in the presenter's data in place, then the card is redrawn.
    // Without data, the card is only redrawn.
    if (const auto& data = m_presenter->wordData)
        data->word = word;
    updateShownCard();
}

// ---- Coach marks ---------------------------------------------------------------------------------------------

const SettingsDefaults& WordController::settings() const
{
    // The presenter's own settings are used when it has some, otherwise the shared settings.
    const SettingsDefaults* own = m_presenter->sharedSettings();
    return own ? *own : SettingsDI::settingsDefaults();
}

bool WordController::invertedSwipes() const { return settings().invertedSwipes(); }

bool WordController::showcasePreconditionsHold(ShowcaseTarget target) const
{
    // The swipe-right mark is the continuation of the swipe-left one.
    if (ShowcaseDisplayer::isShowcaseActive && target != ShowcaseTarget::SwipeRight)
        return false;
    // A mark needs the screen's view to be loaded and on a window.
    if (!isViewLoaded() || !viewIfLoaded()->window())
        return false;
    // A visible banner blocks every mark.
    if (m_adsHost && m_adsHost->hasBanner() && m_adsHost->isBannerVisible())
        return false;
    // The keyboard-input mark waits while the first-memorized-word dialog is up.
    if (target == ShowcaseTarget::KeyboardInput && firstLearnedWordDialogVisible)
        return false;
    return true;
}

bool WordController::showShowcase(ShowcaseTarget target, std::function<void()> next)
{
    if (!showcasePreconditionsHold(target))
        return false;
    WordCardView* card = shownWordCard();
    if (!card)
        return false;
    // With inverted swipes, the left mark points at the right hint and uses the opposite text, so
    // each mark follows the gesture the learner actually makes.
    const bool inverted = invertedSwipes();
    platform::kit::View* targetView = nullptr;
    std::string title;
    const char* key = nullptr;
    ShowcasePosition position = ShowcasePosition::Auto;
    switch (target) {
    case ShowcaseTarget::SwipeLeft:
        key = kSwipeLeftShowcaseKey;
        targetView = inverted ? static_cast<platform::kit::View*>(card->swipeRightHint()) : card->swipeLeftHint();
        title = localized(inverted ? "showcase_swipe_right_positive" : "showcase_swipe_left_positive") + "\n\n";
        break;
    case ShowcaseTarget::SwipeRight:
        key = kSwipeRightShowcaseKey;
        targetView = inverted ? static_cast<platform::kit::View*>(card->swipeLeftHint()) : card->swipeRightHint();
        title = localized(inverted ? "showcase_swipe_left_negative" : "showcase_swipe_right_negative") + "\n\n";
        break;
    case ShowcaseTarget::KeyboardInput:
        key = kKeyboardInputShowcaseKey;
        targetView = card->showKeyboardInputButton;
        title = localized("showcase_keyboard_input");
        break;
    case ShowcaseTarget::GuessingGame:
        key = kGuessingGameShowcaseKey;
        targetView = card->showSelectionButton;
        title = localized("showcase_guessing_game");
        break;
    case ShowcaseTarget::InputCheck:
        key = kInputCheckShowcaseKey;
        targetView = card->inputButtonCheck;
        title = formatWithInteger(localized("showcase_keyboard_input_check"), 3);
        position = ShowcasePosition::Top;
        break;
    }
    Window* window = UiUtils::keyWindow();
    // Returns false when the card lacks the control or there is no key window, so callers can go
    // on. For example, showInputCheckShowcase then runs its continuation itself.
    if (!targetView || !window)
        return false;
    auto dismissed = [screen = m_weakFactory.weakPtr(), next = std::move(next)] {
        // next is handed to finishShowcase. This is how the swipe-left mark leads on to the
        // swipe-right one.
        ShowcaseDisplayer::finishShowcase(next);
        // The last mark of the chain went.
        if (screen && !ShowcaseDisplayer::isShowcaseActive)
            screen->bringKeyFocusToCard();
    };
    auto mark = ShowcaseView::create(*window, title, "", std::string(key), position, std::move(dismissed));
    // Seen in an earlier run: nothing is shown and nothing follows.
    if (!mark->willShow())
        return false;
    mark->setupForView(*targetView, { 0, 0 }, 0);
    // Marked active before showing. If showing fails, the flag is reset so it does not block later
    // marks.
    ShowcaseDisplayer::isShowcaseActive = true;
    if (!ShowcaseView::show(std::move(mark))) {
        ShowcaseDisplayer::isShowcaseActive = false;
        return false;
    }
    return true;
}

void WordController::showSwipeLeftShowcase()
{
    // The left mark chains to the right one; the guard drops that step if the screen is gone.
    showShowcase(ShowcaseTarget::SwipeLeft, platform::guard(m_weakFactory.weakPtr(), [this] { showSwipeRightShowcase(); }));
}

void WordController::showSwipeRightShowcase() { showShowcase(ShowcaseTarget::SwipeRight, {}); }

void WordController::showKeyboardInputShowcase()
{
    // Checked here too, so a blocked keyboard mark does not fall through to the guessing-game
    // mark.
    if (!showcasePreconditionsHold(ShowcaseTarget::KeyboardInput))
        return;
    WordCardView* card = shownWordCard();
    // A card without the keyboard-input button skips straight to the guessing-game mark.
    if (!card || !card->showKeyboardInputButton) {
        showGuessingGameShowcase();
        return;
    }
    showShowcase(ShowcaseTarget::KeyboardInput, platform::guard(m_weakFactory.weakPtr(), [this] { showGuessingGameShowcase(); }));
}

void WordController::showGuessingGameShowcase() { showShowcase(ShowcaseTarget::GuessingGame, {}); }

void WordController::showInputCheckShowcase(std::function<void()> continuation)
{
    // The continuation runs through the mark's dismissal when a mark is shown, or right here when
    // none was.
    if (!showShowcase(ShowcaseTarget::InputCheck, continuation) && continuation)
        continuation();
}

void WordController::scheduleInputCheckShowcase(std::function<void()> focus)
{
    // When the preference store already holds the mark's key, the field is focused at once, with
    // no catcher and no delay.
    if (hasUserDefaultsValue(kInputCheckShowcaseKey)) {
        if (focus)
            focus();
        return;
    }
    // Keys typed before the field is focused are not lost: they go to it, and a mark not yet shown
    // stays away for this card.
    auto typed = std::make_shared<bool>(false);
    platform::WeakPtr<platform::kit::View> catcher;
    if (platform::kit::View* view = viewIfLoaded(); view && view->window()) {
        // The catcher is added only while the screen is on a window. It shares the focus callback
        // and the typed flag.
        auto* added = view->addSubview(std::make_unique<AnswerKeyCatcher>(focus, typed));
        // If the catcher cannot take the keyboard, it retires at once and the continuation has no
        // catcher to retire.
        if (added->becomeFirstResponder())
            catcher = added->weakPtr();
        else
            added->retire();
    }
    // Focuses the field, then retires the waiting catcher if it still exists.
    auto continuation = [focus, catcher] {
        if (focus)
            focus();
        if (auto* waiting = static_cast<AnswerKeyCatcher*>(catcher.get()))
            waiting->retire();
    };
    // After the delay, the mark is shown only if nothing was typed. If a key came at 200 ms, the
    // catcher had already focused the field, so the timer does nothing.
    platform::RunLoop::main().postAfter(kInputCheckShowcaseDelay,
        platform::guard(m_weakFactory.weakPtr(), [this, typed, continuation = std::move(continuation)] {
            if (!*typed)
                showInputCheckShowcase(continuation);
        }));
}

void WordController::bringKeyFocusToCard()
{
    // With no window or no card carrying a menu button, nothing moves.
    Window* window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    WordCardView* card = shownWordCard();
    // A sheet or alert on top keeps the ring.
    if (!window || !card || !card->menuButton || topViewController(*window) != rootViewController(*window))
        return;
    // Only where the keyboard is in use does the window give a stop the focus.
    window->settleFocus();
    // After settling, a ring that rests outside this screen's view is moved to the card's menu
    // button; a ring already inside the screen is left where it is.
    platform::kit::View* focused = window->keyFocus();
    if (focused && !focused->isDescendantOf(&view()))
        window->setKeyFocus(card->menuButton);
}

platform::kit::ViewController* WordController::hostedPage() const
{
    // Null when the state-page card does not exist yet.
    return m_viewControllerCardView ? m_viewControllerCardView->vc() : nullptr;
}
