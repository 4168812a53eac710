/*
 * Turns the repository's next learning card into exactly one screen state and shows it on the main
 * thread. The helpers in the anonymous namespace read only a Snapshot copied from the presenter,
 * so nextStateOf and build can run in the background without touching presenter fields. loadState
 * runs one such Computation at a time, guarded by isFetchingNow, and hands the result to apply.
 * apply edits the swipe history and undo flags before showState renders the state. showState skips
 * a state equal to the one shown and starts the review countdown, whose end loads a fresh state.
 */
#include "study/WordPresenter.h"

#include "core/Analytics.h"
#include "core/DI.h"
#include "core/Localization.h"
#include "core/RatingDefaults.h"
#include "core/RemoteConfig.h"
#include "learning/rules/WordCardStateHelper.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Scheduler.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "study/StudyText.h"

#include <algorithm>
#include <chrono>

namespace {

using Mode = WordCardsAppearanceMode;
using Computed = WordPresenter::Computed;

// Wall-clock Unix seconds; every due time, alert time and day start in this file is compared
// against this clock.
int64_t now() { return platform::currentClock().unixSeconds(); }

// The words whose log shows a successful review since the start of today, each once.
int64_t countWordsReviewedToday(const DataRepository& repository)
{
    auto calendar = platform::Calendar::current();
    const int64_t from = calendar->startOfDay(now());
    // The window is [start of today, start of tomorrow), it covers either card direction, and
    // automatic transitions are counted too.
    return repository.countWordsWithTransitions(
        { { WordStatus::LEARNED, WordStatus::LEARNED }, { WordStatus::LEARNED, WordStatus::COMPLETELY_LEARNED } },
        LearningWordCardMode::RecognitionOrReproduction, from, calendar->addDays(from, 1), { .distinct = true, .excludeAuto = false });
}

using StateContext = WordPresenter::Snapshot;

// True only in NewOnly mode, with at least 5 words memorized, no rating given, a remote threshold
// reached, and no alert yet or one at least 172800 seconds ago. Example: 12 memorized, threshold
// 10, lastRateAlert 0 gives true; 7 memorized with threshold 10 gives false.
bool askForRating(const StateContext& context, Mode mode)
{
    if (mode != Mode::NewOnly)
        return false;
    const auto memorized = context.memorizedInAnyModeCount;
    // The count stays empty until attach's query lands, so computations started earlier never ask.
    if (!memorized || *memorized < 5)
        return false;
    if (!context.services.ratingPreferences || context.services.ratingPreferences->isRated())
        return false;
    if (!context.services.remoteConfig)
        return false;
    const auto threshold = context.services.remoteConfig->rateAppStrategy().askOnWordsLearnedCount;
    if (!threshold || *memorized < *threshold)
        return false;
    const int64_t last = context.services.ratingPreferences->lastRateAlert();
    // A stored value of 0 means the alert was never shown.
    return last == 0 || now() - last >= 172800;
}

std::shared_ptr<ScreenState> messageState(const WordCardStateHelper::Message& message)
{
    return std::make_shared<StateMessage>(StudyText::messageText(message), message.action);
}

// Confetti and undo start hidden; apply later sets undo visibility from the history when the state
// supports undo.
DailyGoalState::Page goalPage(const DailyGoalInfo& info) { return { .showConfetti = false, .dailyProgress = info, .undoVisible = false }; }

// Precedence: rating question, then the NewOnly goal dialog, then the card, then a per-mode
// message or goal state.
Computed build(const StateContext& context, Mode mode, const DailyGoalInfo& info, const std::shared_ptr<WordCardData>& data, bool afterUndo)
{
    const DataRepository& repository = *context.services.dataRepository;
    Computed result;
    result.goalInfo = info;
    const bool hasCard = data && data->word && data->cardMode;
    // After an undo that brought a word back, both dialogs are skipped so the undone card returns.
    if (!(afterUndo && data && data->word)) {
        if (askForRating(context, mode)) {
            result.state = std::make_shared<StateRateApp>();
            return result;
        }
        if (mode == Mode::NewOnly && info.isGoalReached()) {
            // Prepared-ahead states are not shown yet, so only states built for display log the
            // event.
            if (!context.ahead)
                Analytics::logEvent("daily_goal_reached_dialog_shown");
            result.state = std::make_shared<StateDailyGoalAndContinueOrReview>(goalPage(info));
            return result;
        }
    }
    if (hasCard) {
        const auto adjusted = info.dailyGoal.adjustedGoal;
        std::optional<int> learned, reviewed, current, maximum;
        // Progress per mode. Smart with learnedToday 3, 4 reviewed, adjusted goal 10 and 6 due
        // gives current 7, maximum 20. ReviewOnly with 4 reviewed and 6 due gives 4 of 10. NewOnly
        // has no maximum without an adjusted goal.
        switch (mode) {
        case Mode::ReviewOnly: {
            const int r = int(countWordsReviewedToday(repository));
            reviewed = r;
            current = r;
            maximum = r + int(repository.countWordsDueForReview());
            break;
        }
        case Mode::NewOnly:
            learned = info.learnedToday;
            current = info.learnedToday;
            if (adjusted)
                maximum = int(*adjusted);
            break;
        case Mode::Smart: {
            const int r = int(countWordsReviewedToday(repository));
            learned = info.learnedToday;
            reviewed = r;
            current = info.learnedToday + r;
            if (adjusted)
                maximum = r + int(*adjusted) + int(repository.countWordsDueForReview());
            break;
        }
        }
        // Only variants that have an id enter the history entry. A word without an id is recorded
        // as 0, and its log ids start empty until apply copies in the answer's rows.
        std::vector<int64_t> variantIds;
        for (const auto& variant : data->selectionVariants)
            if (variant.id)
                variantIds.push_back(*variant.id);
        result.newEntry = std::make_shared<WordSwipeHistoryItem>(
            data->word->id.value_or(0), SRS::WordFields::from(*data->word), std::move(variantIds), *data->cardMode, std::vector<int64_t> {});
        // The undo flag depends on the history, which the main thread completes.
        result.state = std::make_shared<StateWord>(data, learned, reviewed, current, maximum, false);
        return result;
    }
    switch (mode) {
    case Mode::ReviewOnly:
        // A known next due time gives the countdown; otherwise a message is built from the
        // repository's review info.
        if (info.nextWordForReviewAppearanceTs)
            result.state = std::make_shared<StateWordsForReviewCountdown>(info);
        else
            result.state = messageState(WordCardStateHelper::reviewMessage(repository.getWordsForReviewInfo(), now()));
        break;
    case Mode::NewOnly:
        result.state = messageState(WordCardStateHelper::newWordsMessage(repository.getWordsForReviewInfo()));
        break;
    case Mode::Smart:
        // Below the goal, Smart shows a message. Once the goal is reached, it shows the goal
        // dialog, with a countdown only when a next review time is known.
        if (!info.isGoalReached()) {
            result.state = messageState(WordCardStateHelper::smartMessage(repository.getWordsForReviewInfo()));
        } else {
            if (!context.ahead)
                Analytics::logEvent("daily_goal_reached_dialog_shown");
            if (info.nextWordForReviewAppearanceTs)
                result.state = std::make_shared<StateDailyGoalAndWordsForReviewCountdown>(goalPage(info));
            else
                result.state = std::make_shared<StateDailyGoalAndContinue>(goalPage(info));
        }
        break;
    }
    return result;
}

// Smart allows new and review cards, NewOnly only new, and ReviewOnly only review. The map lambda
// copies context and info because it runs after this call returns, possibly on another thread.
WordPresenter::Computation nextStateOf(const StateContext& context, const DailyGoalInfo& info, Mode mode, std::optional<int64_t> answeredWordId)
{
    const DataRepository::CardKinds kinds { .allowNew = mode == Mode::Smart || mode == Mode::NewOnly,
        .allowReview = mode == Mode::Smart || mode == Mode::ReviewOnly };
    return context.services.dataRepository->getLearningWords(answeredWordId, info.dailyGoal.adjustedGoal, info.learnedToday, kinds)
        .map([context, info, mode](const WordCardDataPtr& data) { return build(context, mode, info, data, false); });
}

} // namespace

// Points at the shared DI instances. dailyGoalSetting reads the setting at each call, so later
// changes are seen.
WordPresenter::Services WordPresenter::sharedServices()
{
    Services services;
    services.dataRepository = &RepositoryDI::dataRepository();
    services.settings = &SettingsDI::settingsDefaults();
    services.ratingPreferences = &DI::ratingDefaults();
    services.remoteConfig = &DI::remoteConfig();
    services.dailyGoalSetting = [] { return SettingsDI::settingsDefaults().dailyGoal(); };
    return services;
}

WordPresenter::WordPresenter()
    : WordPresenter(sharedServices())
{
}

// The provider is built from m_services after the move; this relies on m_services being declared
// first in the class.
WordPresenter::WordPresenter(Services services)
    : m_services(std::move(services))
    , m_dailyGoalInfoProvider(*m_services.dataRepository, m_services.dailyGoalSetting)
{
}

// Detaching here stops the countdown and the preparations, whose callbacks capture this.
WordPresenter::~WordPresenter()
{
    if (isAttached())
        detach();
}

// ---- States -------------------------------------------------------------------------------------

void WordPresenter::attach(WordView& view)
{
    Presenter::attach(view);
    // Without the count the rating question and the first-word dialog stay off.
    run(
        dataRepository().countMemorizedWordsSingle({ .eitherDirection = true, .todayOnly = false }),
        [this](const int64_t& n) {
            // Snapshots taken after this point carry the count; the flag is set only when nothing
            // is memorized yet.
            memorizedInAnyModeCount = n;
            needShowFirstMemorizedWordDialog = n == 0;
        },
        [](const rx::Error& error) { platform::log("the learning screen could not count the memorized words: " + error.message()); });
}

// The countdown and preparations are stopped before the base detach, so no tick or preparation
// result arrives after it.
void WordPresenter::detach()
{
    stopWordsForReviewCountdown();
    dropPreparedAnswers();
    Presenter::detach();
    // The attachment ended any running computation.
    isFetchingNow = false;
}

WordPresenter::Computation WordPresenter::nextState(const DailyGoalInfo& info, Mode mode, std::optional<int64_t> answeredWordId) const
{
    return nextStateOf(snapshot(), info, mode, answeredWordId);
}

// The snapshot is taken when the computation is created, not when it runs. Goal info is loaded
// first, and then the next card with no answered word.
WordPresenter::Computation WordPresenter::freshState(Mode mode) const
{
    const StateContext context = snapshot();
    return m_dailyGoalInfoProvider.load().flatMap(
        [context, mode](const DailyGoalInfo& info) { return nextStateOf(context, info, mode, std::nullopt); });
}

WordPresenter::Computation WordPresenter::nextStateFor(const Snapshot& snapshot, const DailyGoalInfo& info, Mode mode,
    std::optional<int64_t> answeredWordId)
{
    return nextStateOf(snapshot, info, mode, answeredWordId);
}

WordPresenter::Computed WordPresenter::buildScreenStateFor(const Snapshot& snapshot, Mode mode, const DailyGoalInfo& info,
    const std::shared_ptr<WordCardData>& data, bool afterUndo)
{
    return build(snapshot, mode, info, data, afterUndo);
}

WordPresenter::Computed WordPresenter::buildScreenState(Mode mode, const DailyGoalInfo& info, const std::shared_ptr<WordCardData>& data,
    bool afterUndo) const
{
    return build(snapshot(), mode, info, data, afterUndo);
}

bool WordPresenter::shouldAskForRating(Mode mode, const DailyGoalInfo&) const
{
    return askForRating(snapshot(), mode);
}

// A call made while a computation runs is dropped, not queued. The countdown stops first, so a
// tick cannot start a competing load.
void WordPresenter::loadState(Mode mode, Computation computation, OnFailure onFailure)
{
    if (isFetchingNow)
        return;
    isFetchingNow = true;
    stopWordsForReviewCountdown();
    run(
        computation,
        [this, mode](const Computed& computed) {
            isFetchingNow = false;
            apply(computed, mode);
        },
        [this, mode, onFailure](const rx::Error& error) {
            isFetchingNow = false;
            platform::log("the learning screen could not load its next state: " + error.message());
            // Ignore only logs; without a view there is nobody to alert.
            if (onFailure == OnFailure::Ignore || !view())
                return;
            view()->showErrorAlert(error.message());
            // isFetchingNow was already cleared above, so this reload is not refused.
            if (onFailure == OnFailure::AlertAndLoadNext)
                loadState(mode, freshState(mode));
        });
    // Without a screen the computation is not waited for: it ends with the presenter.
    if (!isAttached())
        isFetchingNow = false;
}

// Changes are applied in the order Computed documents. The answer's log rows reach an entry only
// if the answered word is still the newest entry.
void WordPresenter::apply(Computed computed, Mode mode)
{
    if (computed.answer) {
        if (auto entry = lastHistoryItem(computed.answer->wordId)) {
            entry->createdLogsIds = computed.answer->logsIds;
            entry->deletedLogs = computed.answer->deletedLogs;
        }
    }
    auto remove = [this](const std::shared_ptr<WordSwipeHistoryItem>& item) {
        std::erase(swipeHistoryItems, item);
    };
    // A deleted undo word removes the undone entries and refreshes the undo flag, but shows no new
    // state and prepares no answers.
    if (computed.undoWordDeleted) {
        for (const auto& item : computed.undone)
            remove(item);
        handleUndoError();
        return;
    }
    for (const auto& item : computed.undone)
        remove(item);
    if (computed.newEntry) {
        // The history is capped at kMaxHistory: at 200 entries the oldest is erased before the
        // push, so the size stays 200.
        if (swipeHistoryItems.size() >= kMaxHistory)
            swipeHistoryItems.erase(swipeHistoryItems.begin());
        swipeHistoryItems.push_back(computed.newEntry);
    }
    // The newest entry belongs to the shown card, so a card needs two entries for undo. Other undo
    // states need just one.
    if (auto* word = dynamic_cast<StateWord*>(computed.state.get()))
        word->undoEnabled = swipeHistoryItems.size() > 1;
    else if (auto* withUndo = dynamic_cast<ScreenStateWithUndo*>(computed.state.get()))
        withUndo->setUndoVisible(!swipeHistoryItems.empty());
    showState(computed.state, computed.goalInfo, mode);
    prepareAnswers(mode);
}

// A null state is ignored. wordData, screenState and the day start are updated even when rendering
// is skipped.
void WordPresenter::showState(const std::shared_ptr<ScreenState>& state, const DailyGoalInfo& info, Mode mode)
{
    if (!state)
        return;
    auto* word = dynamic_cast<StateWord*>(state.get());
    wordData = word ? word->wordData : nullptr;
    screenState = state;
    m_shownDayStart = platform::Calendar::current()->startOfDay(now());
    // An equal state is neither rendered again nor allowed to restart the countdown.
    if (lastShownState && lastShownState->isSame(*state))
        return;
    if (dynamic_cast<StateWordsForReviewCountdown*>(state.get()) || dynamic_cast<StateDailyGoalAndWordsForReviewCountdown*>(state.get()))
        startWordsForReviewCountdown(mode, info);
    auto previous = lastShownState;
    lastShownState = state;
    // The previous state is handed to render so the view can compare the two.
    if (view())
        view()->render(previous.get(), state);
}

bool WordPresenter::shownStateIsFromEarlierDay() const
{
    // This is false before any state has been shown.
    return m_shownDayStart && *m_shownDayStart < platform::Calendar::current()->startOfDay(now());
}

void WordPresenter::handleUndoError()
{
    auto* withUndo = dynamic_cast<ScreenStateWithUndo*>(lastShownState.get());
    if (!withUndo)
        return;
    // Uses the same rule as apply: a shown card needs two history entries, other undo states need
    // one. The view is told directly because nothing is rendered again.
    const bool flag = dynamic_cast<StateWord*>(lastShownState.get()) ? swipeHistoryItems.size() > 1 : !swipeHistoryItems.empty();
    withUndo->setUndoVisible(flag);
    if (view())
        view()->setUndoEnabled(flag);
}

void WordPresenter::startWordsForReviewCountdown(Mode mode, const DailyGoalInfo& info)
{
    stopWordsForReviewCountdown();
    if (!info.nextWordForReviewAppearanceTs)
        return;
    // Five seconds of margin follow the due time. Due in 62 s gives delay 67: ticks come every 5 s
    // and the timer ends them at 67 s. A due time already past gives delay 5.
    const int64_t delay = std::max<int64_t>(*info.nextWordForReviewAppearanceTs - now(), 0) + 5;
    // The timer counts elapsed time, which stands still while the machine sleeps; each tick also
    // compares the wall clock with the moment the timer aims at, so a clock that jumped past it
    // loads the cards at the next tick.
    const int64_t dueAt = now() + delay;
    auto main = rx::schedulers::main();
    // Both a tick that finds the wall clock past dueAt and the interval's completion finish the
    // countdown. The handle is kept so stop can cancel it.
    wordsForReviewCountdown = observeCancellable(
        rx::interval(std::chrono::seconds(5), main).takeUntil(rx::timer(std::chrono::seconds(delay), main)),
        [this, mode, dueAt] {
            if (now() >= dueAt) {
                finishWordsForReviewCountdown(mode);
                return;
            }
            if (view())
                view()->updateCountdown();
        },
        [this, mode] { finishWordsForReviewCountdown(mode); });
}

void WordPresenter::finishWordsForReviewCountdown(Mode mode)
{
    // Stopping first keeps the cancelled interval from finishing a second time.
    stopWordsForReviewCountdown();
    loadState(mode, freshState(mode));
}

void WordPresenter::stopWordsForReviewCountdown()
{
    if (wordsForReviewCountdown)
        wordsForReviewCountdown->dispose();
    // Reset after disposing, so calling it with no countdown is harmless.
    wordsForReviewCountdown.reset();
}

void WordPresenter::increaseDailyGoal(Mode mode, const DailyGoalInfo& info, int64_t amount)
{
    const StateContext context = snapshot();
    // Today's goal is raised from the current goal by amount, and the next state is built with the
    // returned goal.
    auto computation = dataRepository().increaseTodayGoal(info.dailyGoal.goal, amount).flatMap([context, info, mode](const DailyGoal& goal) {
        DailyGoalInfo raised = info;
        raised.dailyGoal = goal;
        return nextStateOf(context, raised, mode, std::nullopt);
    });
    // Through loadState, the raise is dropped while another computation runs, and a failure is
    // only logged.
    loadState(mode, computation);
}

std::shared_ptr<WordSwipeHistoryItem> WordPresenter::lastHistoryItem(int64_t wordId) const
{
    // Only the newest entry counts, so log rows for an answer to an older word are dropped.
    if (swipeHistoryItems.empty() || swipeHistoryItems.back()->wordId != wordId)
        return nullptr;
    return swipeHistoryItems.back();
}
