/*
 * Turns the learner's answers on the word-card screen into stored history changes and the next
 * screen state. A swipe or action maps to an AnswerKind, whose AnswerOperation calls
 * DataRepository. answerComputation chains that store with the goal information and nextStateFor.
 * Once a word card shows, prepareAnswers computes both possible answers ahead inside rolled-back
 * units. answer() uses a still-valid Prepared result to show the next state at once while
 * answerAhead commits in the background. isFetchingNow holds off answers, undos and card reloads
 * during a commit, and m_preparation with a shared cancel flag discards superseded preparations.
 */
#include "study/WordPresenter.h"

#include "core/Analytics.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/base/Calendar.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/LocalNotifications.h"
#include "settings/SettingsDefaults.h"
#include "ui/ProgressHud.h"
#include "ui/StatusDialogController.h"

#include <algorithm>
#include <atomic>

namespace {

using Mode = WordCardsAppearanceMode;
using Computed = WordPresenter::Computed;
using Result = DataRepository::WordWithDeletedLogs;

// Copies the word and created log ids and leaves deletedLogs at its default; only LearnAgain's
// operation returns a result with deleted logs.
Result withoutDeletedLogs(const WordWithLogsIds& value)
{
    Result result;
    result.word = value.word;
    result.logsIds = value.logsIds;
    return result;
}

void requestNotificationAuthorization()
{
    // Asks for alert and sound permission; the callback ignores whether it was granted.
    platform::localNotifications().requestAuthorization({ .alert = true, .sound = true }, [](bool) { });
}

} // namespace

// Without settings, swipes are never inverted.
bool WordPresenter::inverted() const { return m_services.settings && m_services.settings->invertedSwipes(); }

std::optional<int64_t> WordPresenter::shownWordId() const
{
    // Only a shown word state with a loaded word has an id; the word's own id may still be empty,
    // which also gives nullopt.
    if (!dynamic_cast<StateWord*>(lastShownState.get()) || !wordData || !wordData->word)
        return std::nullopt;
    return wordData->word->id;
}

void WordPresenter::onSwipe(bool swipedToTheLeft, Mode mode)
{
    // The queue read depends on the card mode, and a raw value with no WordStatus leaves status
    // empty.
    std::optional<WordStatus> status;
    if (wordData && wordData->word && wordData->cardMode) {
        const Word& word = *wordData->word;
        status = wordStatusFromRawValue(*wordData->cardMode == WordCardMode::Recognition ? word.queueRecognition : word.queueReproduction);
    }
    if (!status) {
        // The card has flown off: with nothing to store, the next state takes its place.
        dropPreparedAnswers();
        loadState(mode, freshState(mode));
        return;
    }
    // Not inverted, a left swipe is negative and a right swipe positive; inversion swaps them, so
    // a left swipe with inverted swipes is positive.
    const bool positive = inverted() != swipedToTheLeft;
    switch (*status) {
    case WordStatus::NEW:
        positive ? answerAlreadyKnown(mode) : answerStartLearning(mode);
        break;
    case WordStatus::NEW_IN_PROGRESS:
        positive ? answerLearnt(mode) : answerLearnAgain(mode);
        break;
    case WordStatus::LEARNED:
    case WordStatus::ALREADY_KNOWN:
    case WordStatus::COMPLETELY_LEARNED:
        positive ? answerReviewSuccess(mode) : answerReviewFailure(mode);
        break;
    }
}

// LearnAgain passes its repository result through unchanged; every other kind drops to
// withoutDeletedLogs. Postpone, and any value outside the listed cases, falls out of the switch to
// the postpone operation.
WordPresenter::AnswerOperation WordPresenter::operationFor(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::AlreadyKnown:
        return [](const DataRepository& r, const Word& w, WordCardMode) { return r.markWordKnown(w).map(withoutDeletedLogs); };
    case AnswerKind::StartLearning:
        return [](const DataRepository& r, const Word& w, WordCardMode) { return r.restartLearningWord(w).map(withoutDeletedLogs); };
    case AnswerKind::Learnt:
        return [](const DataRepository& r, const Word& w, WordCardMode m) { return r.finishLearningWord(w, m).map(withoutDeletedLogs); };
    case AnswerKind::LearnAgain:
        return [](const DataRepository& r, const Word& w, WordCardMode m) { return r.startLearningWord(w, m); };
    case AnswerKind::ReviewSuccess:
        return [](const DataRepository& r, const Word& w, WordCardMode m) { return r.reviewSucceeded(w, m).map(withoutDeletedLogs); };
    case AnswerKind::ReviewFailure:
        return [](const DataRepository& r, const Word& w, WordCardMode m) { return r.reviewFailed(w, m).map(withoutDeletedLogs); };
    case AnswerKind::Postpone:
        break;
    }
    return [](const DataRepository& r, const Word& w, WordCardMode) { return r.postponeWord(w, kPostponeSeconds).map(withoutDeletedLogs); };
}

namespace {

using Cancelled = std::shared_ptr<const std::atomic<bool>>;

// Fails the computation at this step once `cancelled` is set (a preparation no longer wanted).
template <class T>
rx::Single<T> unlessCancelled(const Cancelled& cancelled, std::function<rx::Single<T>()> next)
{
    // Deferred so the flag is read when this step is reached in the chain, not when the chain is
    // built.
    return rx::Single<T>::deferred([cancelled, next = std::move(next)] {
        // A null flag means the computation can never be cancelled.
        if (cancelled && cancelled->load(std::memory_order_acquire))
            return rx::Single<T>::error(rx::Error("the preparation is no longer wanted"));
        return next();
    });
}

// The computation of one answer: stored, then today's goal information, then the next state. With
// `cancelled`, each step first checks that it is still wanted.
WordPresenter::Computation answerComputation(const WordPresenter::Snapshot& context, const rx::Single<DailyGoalInfo>& goalInfo,
    std::function<rx::Single<Result>()> store, Mode mode, std::optional<int64_t> wordId, Cancelled cancelled = nullptr)
{
    auto stored = unlessCancelled<Result>(cancelled, std::move(store));
    // The goal information is subscribed only after the store succeeds, and the next state only
    // after that.
    return stored.flatMap([context, goalInfo, mode, wordId, cancelled](const Result& result) {
        // A word without an id is recorded with id 0.
        Computed::Answer answer { wordId.value_or(0), result.logsIds, result.deletedLogs };
        return unlessCancelled<DailyGoalInfo>(cancelled, [goalInfo] { return goalInfo; })
            .flatMap([context, mode, wordId, answer, cancelled](const DailyGoalInfo& info) {
                return unlessCancelled<Computed>(cancelled, [context, info, mode, wordId] {
                    return WordPresenter::nextStateFor(context, info, mode, wordId);
                }).map([answer](Computed computed) {
                    // The created and deleted log ids travel with the state, so the caller can
                    // keep them for undo.
                    computed.answer = answer;
                    return computed;
                });
            });
    });
}

int64_t nowSeconds() { return platform::currentClock().unixSeconds(); }

} // namespace

// needsCardMode is false only for AlreadyKnown and Postpone, which may run on a word with no card
// mode.
void WordPresenter::answer(Mode mode, bool needsCardMode, AnswerKind kind)
{
    if (!wordData || !wordData->word || (needsCardMode && !wordData->cardMode)) {
        dropPreparedAnswers();
        loadState(mode, freshState(mode));
        return;
    }
    // A tap during a commit is dropped, not queued.
    if (isFetchingNow)
        return;
    // Taken before dropPreparedAnswers, which clears m_prepared.
    auto prepared = takePrepared(mode, kind);
    dropPreparedAnswers();
    if (prepared) {
        answerAhead(mode, kind, std::move(*prepared));
        return;
    }
    const Word word = *wordData->word;
    // The fallback applies only when the card mode was not required.
    const WordCardMode cardMode = wordData->cardMode.value_or(WordCardMode::Recognition);
    const DataRepository* repository = m_services.dataRepository;
    const AnswerOperation operation = operationFor(kind);
    // Everything below runs on the background scheduler and only describes the history change.
    auto computation = answerComputation(snapshot(), m_dailyGoalInfoProvider.load(),
        [repository, operation, word, cardMode] { return operation(*repository, word, cardMode); }, mode, word.id);
    // Without a usable prepared answer, the answer is stored first and the next state is computed
    // after it.
    loadState(mode, computation, OnFailure::AlertAndLoadNext);
}

std::optional<WordPresenter::Prepared> WordPresenter::takePrepared(Mode mode, AnswerKind kind)
{
    // Preparations only exist for a word with a card mode, so without one nothing can match.
    if (m_prepared.empty() || !wordData || !wordData->word || !wordData->cardMode)
        return std::nullopt;
    auto found = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared& p) {
        return p.kind == kind && p.wordId == wordData->word->id.value_or(0) && p.cardMode == *wordData->cardMode;
    });
    // Expired at validUntil, e.g. past midnight or past a schedule change seen when it was
    // prepared.
    if (found == m_prepared.end() || nowSeconds() >= found->validUntil)
        return std::nullopt;
    // The rating question depends on the answers counted on this thread and on the time.
    if (shouldAskForRating(mode, found->computed.goalInfo))
        return std::nullopt;
    // Any database change since the preparation makes the prepared state stale.
    if (dataRepository().contentVersion() != found->version)
        return std::nullopt;
    // Moved out; the caller clears the rest of m_prepared right after.
    return std::move(*found);
}

void WordPresenter::answerAhead(Mode mode, AnswerKind kind, Prepared prepared)
{
    // answer() has already checked that the word and card mode are present.
    const Word word = *wordData->word;
    const WordCardMode cardMode = *wordData->cardMode;
    // Looked up before the new entry is pushed, so it is the answered word's entry, which receives
    // the log ids on commit.
    const auto answered = lastHistoryItem(word.id.value_or(0));
    auto* next = dynamic_cast<StateWord*>(prepared.computed.state.get());
    auto* before = dynamic_cast<StateWord*>(lastShownState.get());
    // The progress with the answer counted, shown once the answer is committed; until then the
    // figures and the undo stay as they were.
    const StateWord counted = *next;
    // With no previous word state, the new figures show at once.
    if (before) {
        next->wordsLearned = before->wordsLearned;
        next->wordsReviewed = before->wordsReviewed;
        next->currentProgress = before->currentProgress;
        next->maxProgress = before->maxProgress;
    }
    isFetchingNow = true;
    stopWordsForReviewCountdown();
    if (prepared.computed.newEntry) {
        // Bounded: with kMaxHistory entries already, the oldest one goes before the new one is
        // added.
        if (swipeHistoryItems.size() >= kMaxHistory)
            swipeHistoryItems.erase(swipeHistoryItems.begin());
        swipeHistoryItems.push_back(prepared.computed.newEntry);
    }
    // Undo stays off until the commit has written the log ids that undo needs.
    next->undoEnabled = false;
    const std::shared_ptr<ScreenState> shown = prepared.computed.state;
    showState(shown, prepared.computed.goalInfo, mode);

    const DataRepository* repository = m_services.dataRepository;
    const AnswerOperation operation = operationFor(kind);
    run(
        rx::Single<Result>::deferred([repository, operation, word, cardMode] { return operation(*repository, word, cardMode); }),
        [this, mode, answered, shown, counted](const Result& result) {
            isFetchingNow = false;
            if (answered) {
                answered->createdLogsIds = result.logsIds;
                answered->deletedLogs = result.deletedLogs;
            }
            // Another state has replaced the prepared one, so its figures and undo flag are left
            // alone.
            if (lastShownState != shown)
                return;
            auto* word = static_cast<StateWord*>(shown.get());
            word->wordsLearned = counted.wordsLearned;
            word->wordsReviewed = counted.wordsReviewed;
            word->currentProgress = counted.currentProgress;
            word->maxProgress = counted.maxProgress;
            // The last entry is the shown card's own, so undo needs at least one answered entry
            // before it.
            word->undoEnabled = swipeHistoryItems.size() > 1;
            if (view())
                view()->updateProgress(*word);
            // The new card's answers are prepared only after the commit, so they see the stored
            // answer.
            prepareAnswers(mode);
        },
        [this, mode](const rx::Error& error) {
            isFetchingNow = false;
            platform::log("the learning screen could not store an answer: " + error.message());
            if (!view())
                return;
            view()->showErrorAlert(error.message());
            loadState(mode, freshState(mode));
        });
    // Without a screen the commit is not waited for: it ends with the presenter.
    if (!isAttached())
        isFetchingNow = false;
}

// Also called before every new preparation, so at most one preparation is ever wanted.
void WordPresenter::dropPreparedAnswers()
{
    m_prepared.clear();
    // A preparation finishing later sees a different counter and discards its result.
    ++m_preparation;
    m_preparing = false;
    // A preparation still running stops at its next step and leaves the connection to the answer.
    if (m_preparationCancelled)
        m_preparationCancelled->store(true, std::memory_order_release);
    m_preparationCancelled.reset();
}

void WordPresenter::refreshPreparedAnswers(Mode mode)
{
    if (!isFetchingNow)
        prepareAnswers(mode);
}

void WordPresenter::prepareAnswers(Mode mode)
{
    // Any earlier preparation is superseded even when no new one starts.
    dropPreparedAnswers();
    if (!isAttached() || !dynamic_cast<StateWord*>(lastShownState.get()) || !wordData || !wordData->word || !wordData->word->id
        || !wordData->cardMode)
        return;
    const Word word = *wordData->word;
    const WordCardMode cardMode = *wordData->cardMode;
    // Same queue choice as onSwipe, so the prepared kinds are the two a swipe can produce.
    const auto status = wordStatusFromRawValue(cardMode == WordCardMode::Recognition ? word.queueRecognition : word.queueReproduction);
    if (!status)
        return;
    std::vector<AnswerKind> kinds;
    switch (*status) {
    case WordStatus::NEW:
        kinds = { AnswerKind::AlreadyKnown, AnswerKind::StartLearning };
        break;
    case WordStatus::NEW_IN_PROGRESS:
        kinds = { AnswerKind::Learnt, AnswerKind::LearnAgain };
        break;
    case WordStatus::LEARNED:
    case WordStatus::ALREADY_KNOWN:
    case WordStatus::COMPLETELY_LEARNED:
        kinds = { AnswerKind::ReviewSuccess, AnswerKind::ReviewFailure };
        break;
    }
    Snapshot context = snapshot();
    // Marks the snapshot as computed ahead for nextStateFor.
    context.ahead = true;
    const auto goalInfo = m_dailyGoalInfoProvider.load();
    const DataRepository* repository = m_services.dataRepository;
    // One flag per preparation; dropPreparedAnswers sets this one and forgets it.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_preparationCancelled = cancelled;
    // Runs in the background; each answer in a unit of its own that is rolled back. A unit only
    // counts when the database did not change between the units: all prepared states then hold for
    // the version the last unit left. A preparation dropped meanwhile stops at its next step.
    auto work = rx::Single<std::vector<Prepared>>::fromCallable([context, goalInfo, repository, word, cardMode, mode, kinds, cancelled] {
        std::vector<Prepared> out;
        std::optional<DatabaseContentVersion> lastVersion;
        for (const AnswerKind kind : kinds) {
            // A drop between kinds ends the work with nothing prepared.
            if (cancelled->load(std::memory_order_acquire))
                return std::vector<Prepared> {};
            Snapshot answerContext = context;
            // A learnt answer counts itself among the memorized words before it is stored.
            if (kind == AnswerKind::Learnt && answerContext.memorizedInAnyModeCount)
                ++*answerContext.memorizedInAnyModeCount;
            const AnswerOperation operation = operationFor(kind);
            std::optional<Computed> computed;
            std::optional<DatabaseContentVersion> startVersion;
            std::optional<DatabaseContentVersion> endVersion;
            int64_t validUntil = 0;
            // Each kind runs in its own unit and is rolled back, so every kind starts from the
            // same stored data.
            const bool ran = repository->withinRolledBackUnit([&] {
                startVersion = repository->contentVersion();
                const int64_t at = nowSeconds();
                auto subscription = answerComputation(answerContext, goalInfo,
                    [repository, operation, word, cardMode] { return operation(*repository, word, cardMode); }, mode, word.id, cancelled)
                                        .subscribe([&](const Computed& value) { computed = value; }, [](const rx::Error&) { });
                if (cancelled->load(std::memory_order_acquire))
                    return;
                const auto calendar = platform::Calendar::current();
                // Valid until the next start of day. For example, prepared at 15:00 it lasts until
                // midnight, or until 18:00 when nextScheduleChange reports 18:00.
                validUntil = calendar->addDays(calendar->startOfDay(at), 1);
                if (const auto change = repository->nextScheduleChange(at))
                    validUntil = std::min(validUntil, *change);
                endVersion = repository->contentVersion();
            });
            // The chain breaks when a unit failed or did not start at the version the previous
            // unit ended with. Then earlier results are discarded: with kinds A ending at v5 and B
            // starting at v6, only B can remain.
            if (!ran || !startVersion || !endVersion || (lastVersion && *startVersion != *lastVersion)) {
                out.clear();
                lastVersion.reset();
                if (!ran || !endVersion)
                    continue;
            }
            lastVersion = endVersion;
            // A next card of the answered word itself would carry the fields it had when prepared.
            const auto* next = computed ? dynamic_cast<StateWord*>(computed->state.get()) : nullptr;
            // Only a next card of another word is kept.
            if (next && next->wordData && next->wordData->word && next->wordData->word->id != word.id)
                out.push_back({ word.id.value_or(0), cardMode, kind, std::move(*computed), *endVersion, validUntil });
        }
        // out is non-empty only after lastVersion was set, and all entries take the version the
        // last unit left.
        for (auto& prepared : out)
            prepared.version = *lastVersion;
        return out;
    });
    const auto preparation = m_preparation;
    m_preparing = true;
    run(
        work,
        [this, preparation](const std::vector<Prepared>& prepared) {
            // A result from a dropped preparation is ignored.
            if (preparation != m_preparation)
                return;
            m_preparing = false;
            m_prepared = prepared;
        },
        // Nothing prepared: the answer is stored first and the next state computed after it.
        [this, preparation](const rx::Error& error) {
            platform::log("the learning screen could not prepare the next states: " + error.message());
            if (preparation == m_preparation)
                m_preparing = false;
        });
}

// An already-known answer needs no card mode.
void WordPresenter::answerAlreadyKnown(Mode mode) { answer(mode, false, AnswerKind::AlreadyKnown); }

void WordPresenter::answerStartLearning(Mode mode) { answer(mode, true, AnswerKind::StartLearning); }

void WordPresenter::answerLearnt(Mode mode)
{
    if (!wordData || !wordData->word || !wordData->cardMode) {
        answer(mode, true, AnswerKind::Learnt);
        return;
    }
    // The first memorized word shows the dialog once, and asks for notifications only when the
    // dialog calls back.
    if (needShowFirstMemorizedWordDialog) {
        if (view())
            view()->showFirstMemorizedWordDialog([] { requestNotificationAuthorization(); });
        needShowFirstMemorizedWordDialog = false;
    } else {
        requestNotificationAuthorization();
    }
    // Counted before the answer is stored, matching the count prepareAnswers assumed.
    if (memorizedInAnyModeCount)
        ++*memorizedInAnyModeCount;
    answer(mode, true, AnswerKind::Learnt);
}

void WordPresenter::answerLearnAgain(Mode mode) { answer(mode, true, AnswerKind::LearnAgain); }

void WordPresenter::answerReviewSuccess(Mode mode) { answer(mode, true, AnswerKind::ReviewSuccess); }

void WordPresenter::answerReviewFailure(Mode mode) { answer(mode, true, AnswerKind::ReviewFailure); }

// Without a word nothing is postponed and the state is kept, unlike answer(), which would load a
// fresh state.
void WordPresenter::postponeShownWord(Mode mode)
{
    if (!wordData || !wordData->word)
        return;
    answer(mode, false, AnswerKind::Postpone);
}

void WordPresenter::undo(Mode mode)
{
    Analytics::logEvent("word_undo_swipe");
    // On a word card the last entry is the shown card's own, so the answer to undo is the one
    // before it.
    const std::size_t depth = dynamic_cast<StateWord*>(lastShownState.get()) ? 2 : 1;
    // Ignored during a commit, before that commit's log ids are known.
    if (isFetchingNow || swipeHistoryItems.size() < depth)
        return;
    auto entry = swipeHistoryItems[swipeHistoryItems.size() - depth];
    std::vector<std::shared_ptr<WordSwipeHistoryItem>> undone { entry };
    // The shown card's entry goes too, since the undone answer's card replaces it.
    if (depth == 2)
        undone.push_back(swipeHistoryItems.back());
    auto goalInfo = m_dailyGoalInfoProvider.load();
    const Snapshot context = snapshot();
    auto computation = dataRepository()
                           .undoAnswer(entry->wordId, entry->srsFields, entry->createdLogsIds, entry->cardMode, entry->selectionVariantsIds,
                               entry->deletedLogs)
                           .flatMap([context, goalInfo, mode, entry, undone](const WordCardDataPtr& data) {
                               // The word no longer exists, so only the answer's entry counts as
                               // undone.
                               if (!data || !data->word) {
                                   Computed computed;
                                   computed.undoWordDeleted = true;
                                   computed.undone = { entry };
                                   return Computation::just(std::move(computed));
                               }
                               return goalInfo.map([context, mode, data, undone](const DailyGoalInfo& info) {
                                   Computed computed = buildScreenStateFor(context, mode, info, data, true);
                                   computed.undone = undone;
                                   return computed;
                               });
                           });
    loadState(mode, computation, OnFailure::Alert);
}

void WordPresenter::flashSuccess()
{
    if (view() && view()->statusDialog())
        view()->statusDialog()->hideProgress();
    // Hides the dialog's progress first, so the flash is not shown under it.
    ProgressHud::shared().flash(true, 0.3);
}

void WordPresenter::reloadShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    // Three outcomes: a word, no word, or an error.
    run(
        dataRepository().getWordOptional(*id),
        [this, id](const Word& word) {
            // A result for a card no longer shown is stale.
            if (shownWordId() != id)
                return;
            if (auto entry = lastHistoryItem(*id))
                entry->srsFields = SRS::WordFields::from(word);
            wordData->word = word;
            if (view())
                view()->updateShownCard();
        },
        [this, id] {
            // The word is gone, so its card goes, but only while it is still shown.
            if (shownWordId() == id && view())
                view()->discardShownCard();
        },
        // The card keeps what it showed.
        [](const rx::Error& error) { platform::log("the learning screen could not reload the shown word: " + error.message()); });
}

void WordPresenter::reloadShownCard(Mode mode)
{
    const auto id = shownWordId();
    // Skipped during a commit, whose state is about to replace the card anyway.
    if (!id || !wordData->cardMode || isFetchingNow)
        return;
    const WordCardMode cardMode = *wordData->cardMode;
    std::vector<int64_t> variantIds;
    // Variants without an id cannot be asked for again and are left out.
    for (const auto& variant : wordData->selectionVariants)
        if (variant.id)
            variantIds.push_back(*variant.id);
    // The shown card's history entry gives way to the one of its new data (an unanswered card's
    // entry holds no answer to keep).
    auto replaced = lastHistoryItem(*id);
    const Snapshot context = snapshot();
    const DataRepository* repository = m_services.dataRepository;
    auto computation = m_dailyGoalInfoProvider.load().flatMap(
        [context, repository, mode, wordId = *id, cardMode, variantIds, replaced](const DailyGoalInfo& info) {
            const NativeLanguage language = repository->nativeLanguage();
            return repository->getWordOptional(wordId)
                .filter([language](const Word& word) { return !word.translation(language).empty(); })
                .map([context, repository, mode, cardMode, variantIds, replaced, info, language](const Word& word) {
                    // The same choices while each still reads in the language; else new ones.
                    auto data = repository->makeWordCardData(word, cardMode,
                        variantIds.empty() ? std::nullopt : std::optional<std::vector<int64_t>>(variantIds));
                    const bool choicesRead = std::ranges::all_of(
                        data->selectionVariants, [language](const Word& variant) { return !variant.translation(language).empty(); });
                    // For example, three ids asked for but only two variants found, or one variant
                    // without a translation, gives a fresh set of choices.
                    if (data->selectionVariants.size() != variantIds.size() || !choicesRead)
                        data = repository->makeWordCardData(word, cardMode, std::nullopt);
                    Computed computed = buildScreenStateFor(context, mode, info, data, true);
                    if (replaced)
                        computed.undone = { replaced };
                    return computed;
                })
                // A word without a translation in the language is no card any more: the next one
                // comes instead.
                .switchIfEmpty(nextStateFor(context, info, mode, std::nullopt));
        });
    loadState(mode, computation);
}

void WordPresenter::requestWordActions(const std::shared_ptr<WordCardData>& data)
{
    auto* shown = dynamic_cast<StateWord*>(lastShownState.get());
    if (!shown || !data)
        return;
    // Undo is offered from the menu only when enabled and maxProgress has no value.
    const bool undoAllowed = shown->undoEnabled && !shown->maxProgress;
    run(
        dataRepository().getCategories({ .excludedIds = data->allCategoriesIds() }),
        [this, data, undoAllowed](const std::vector<Category>& categories) {
            if (view())
                view()->showWordActions(data, categories, undoAllowed);
        },
        // Without the copy targets no menu opens.
        [](const rx::Error& error) { platform::log("the learning screen could not load the word actions: " + error.message()); });
}

void WordPresenter::resetShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    // Success flashes even when another card is shown by then; only the shown card's data waits on
    // the id.
    run(dataRepository().resetWord(*id, false), [this, id](const Word& word) {
        if (shownWordId() == id) {
            if (auto entry = lastHistoryItem(*id))
                entry->srsFields = SRS::WordFields::from(word);
            wordData->word = word;
            if (view())
                view()->updateShownCard();
        }
        flashSuccess();
    });
}

void WordPresenter::copyShownWordToCategory(const std::string& categoryId)
{
    const auto id = shownWordId();
    if (!id)
        return;
    // The shown card and history stay as they are; only the success flash follows.
    run(dataRepository().copyWordsToCategory({ *id }, categoryId), [this] { flashSuccess(); });
}

void WordPresenter::removeShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    run(dataRepository().removeWordsFromCategories({ *id }, std::nullopt), [this, id] {
        // Every history entry of the word goes, so no undo can refer to it.
        std::erase_if(swipeHistoryItems, [id](const auto& item) { return item->wordId == *id; });
        flashSuccess();
        // Only that word's card goes; another card now shown keeps its turn.
        if (shownWordId() == id && view())
            view()->discardShownCard();
    });
}
