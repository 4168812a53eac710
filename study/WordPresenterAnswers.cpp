#include "study/WordPresenter.h"

#include "core/Analytics.h"
#include "learning/rules/WordStatus.h"
#include "persistence/WordCardData.h"
#include "platform/rx/Completable.h"
#include "platform/rx/Maybe.h"
#include "platform/rx/Scheduler.h"
#include "platform/services/LocalNotifications.h"
#include "settings/SettingsDefaults.h"
#include "ui/ProgressHud.h"
#include "ui/StatusDialogController.h"

#include <algorithm>

namespace {

using Mode = WordCardsAppearanceMode;
using Computed = WordPresenter::Computed;
using Result = DataRepository::WordWithDeletedLogs;

Result withoutDeletedLogs(const WordWithLogsIds& value)
{
    Result result;
    result.word = value.word;
    result.logsIds = value.logsIds;
    return result;
}

void requestNotificationAuthorization()
{
    platform::localNotifications().requestAuthorization({ .alert = true, .sound = true }, [](bool) { });
}

} // namespace

bool WordPresenter::inverted() const { return m_services.settings && m_services.settings->invertedSwipes(); }

std::optional<int64_t> WordPresenter::shownWordId() const
{
    if (!dynamic_cast<StateWord*>(lastShownState.get()) || !wordData || !wordData->word)
        return std::nullopt;
    return wordData->word->id;
}

void WordPresenter::onSwipe(bool swipedToTheLeft, Mode mode)
{
    std::optional<WordStatus> status;
    if (wordData && wordData->word && wordData->cardMode) {
        const Word& word = *wordData->word;
        status = wordStatusFromRawValue(*wordData->cardMode == WordCardMode::Recognition ? word.queueRecognition : word.queueReproduction);
    }
    if (!status) {
        // The card has flown off: with nothing to store, the next state takes its place.
        loadState(mode, freshState(mode));
        return;
    }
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

void WordPresenter::answer(Mode mode, bool needsCardMode, AnswerOperation operation)
{
    if (!wordData || !wordData->word || (needsCardMode && !wordData->cardMode)) {
        loadState(mode, freshState(mode));
        return;
    }
    const Word word = *wordData->word;
    const WordCardMode cardMode = wordData->cardMode.value_or(WordCardMode::Recognition);
    const auto wordId = word.id;
    const DataRepository* repository = m_services.dataRepository;
    auto goalInfo = m_dailyGoalInfoProvider.load();
    const Snapshot context = snapshot();
    // Everything below runs on the background scheduler and only describes the history change.
    auto stored = rx::Single<Result>::deferred([repository, operation, word, cardMode] { return operation(*repository, word, cardMode); });
    auto computation = stored.flatMap([context, goalInfo, mode, wordId](const Result& result) {
        Computed::Answer answer { wordId.value_or(0), result.logsIds, result.deletedLogs };
        return goalInfo.flatMap([context, mode, wordId, answer](const DailyGoalInfo& info) {
            return nextStateFor(context, info, mode, wordId).map([answer](Computed computed) {
                computed.answer = answer;
                return computed;
            });
        });
    });
    loadState(mode, computation, OnFailure::AlertAndLoadNext);
}

void WordPresenter::answerAlreadyKnown(Mode mode)
{
    answer(mode, false, [](const DataRepository& r, const Word& w, WordCardMode) { return r.markWordKnown(w).map(withoutDeletedLogs); });
}

void WordPresenter::answerStartLearning(Mode mode)
{
    answer(mode, true, [](const DataRepository& r, const Word& w, WordCardMode) { return r.restartLearningWord(w).map(withoutDeletedLogs); });
}

void WordPresenter::answerLearnt(Mode mode)
{
    if (!wordData || !wordData->word || !wordData->cardMode) {
        answer(mode, true, {});
        return;
    }
    if (needShowFirstMemorizedWordDialog) {
        if (view())
            view()->showFirstMemorizedWordDialog(platform::guard(weakPtr(), [] { requestNotificationAuthorization(); }));
        needShowFirstMemorizedWordDialog = false;
    } else {
        requestNotificationAuthorization();
    }
    if (memorizedInAnyModeCount)
        ++*memorizedInAnyModeCount;
    answer(mode, true, [](const DataRepository& r, const Word& w, WordCardMode m) { return r.finishLearningWord(w, m).map(withoutDeletedLogs); });
}

void WordPresenter::answerLearnAgain(Mode mode)
{
    answer(mode, true, [](const DataRepository& r, const Word& w, WordCardMode m) { return r.startLearningWord(w, m); });
}

void WordPresenter::answerReviewSuccess(Mode mode)
{
    answer(mode, true, [](const DataRepository& r, const Word& w, WordCardMode m) { return r.reviewSucceeded(w, m).map(withoutDeletedLogs); });
}

void WordPresenter::answerReviewFailure(Mode mode)
{
    answer(mode, true, [](const DataRepository& r, const Word& w, WordCardMode m) { return r.reviewFailed(w, m).map(withoutDeletedLogs); });
}

void WordPresenter::postponeShownWord(Mode mode)
{
    if (!wordData || !wordData->word)
        return;
    answer(mode, false, [](const DataRepository& r, const Word& w, WordCardMode) { return r.postponeWord(w, kPostponeSeconds).map(withoutDeletedLogs); });
}

void WordPresenter::undo(Mode mode)
{
    Analytics::logEvent("word_undo_swipe");
    const std::size_t depth = dynamic_cast<StateWord*>(lastShownState.get()) ? 2 : 1;
    if (isFetchingNow || swipeHistoryItems.size() < depth)
        return;
    auto entry = swipeHistoryItems[swipeHistoryItems.size() - depth];
    std::vector<std::shared_ptr<WordSwipeHistoryItem>> undone { entry };
    if (depth == 2)
        undone.push_back(swipeHistoryItems.back());
    auto goalInfo = m_dailyGoalInfoProvider.load();
    const Snapshot context = snapshot();
    auto computation = dataRepository()
                           .undoAnswer(entry->wordId, entry->srsFields, entry->createdLogsIds, entry->cardMode, entry->selectionVariantsIds,
                               entry->deletedLogs)
                           .flatMap([context, goalInfo, mode, entry, undone](const WordCardDataPtr& data) {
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
    ProgressHud::shared().flash(true, 0.3);
}

void WordPresenter::reloadShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    auto subscription = dataRepository()
                            .getWordOptional(*id)
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(platform::guard(weakPtr(), [this, id](const Word& word) {
                                // A result for a card no longer shown is stale.
                                if (shownWordId() != id)
                                    return;
                                if (auto entry = lastHistoryItem(*id))
                                    entry->srsFields = SRS::WordFields::from(word);
                                wordData->word = word;
                                if (view())
                                    view()->updateShownCard();
                            }),
                                [](const rx::Error&) { },
                                platform::guard(weakPtr(), [this, id] {
                                    if (shownWordId() == id && view())
                                        view()->discardShownCard();
                                }));
    disposedIfPresent(subscription, disposeBag());
}

void WordPresenter::requestWordActions(const std::shared_ptr<WordCardData>& data)
{
    auto* shown = dynamic_cast<StateWord*>(lastShownState.get());
    if (!shown || !data)
        return;
    const bool undoAllowed = shown->undoEnabled && !shown->maxProgress;
    auto subscription = dataRepository()
                            .getCategories({ .excludedIds = data->allCategoriesIds() })
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(platform::guard(weakPtr(), [this, data, undoAllowed](const std::vector<Category>& categories) {
                                if (view())
                                    view()->showWordActions(data, categories, undoAllowed);
                            }),
                                [](const rx::Error&) { });
    disposedIfPresent(subscription, disposeBag());
}

void WordPresenter::resetShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    auto subscription = dataRepository()
                            .resetWord(*id, false)
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(platform::guard(weakPtr(), [this, id](const Word& word) {
                                if (shownWordId() == id) {
                                    if (auto entry = lastHistoryItem(*id))
                                        entry->srsFields = SRS::WordFields::from(word);
                                    wordData->word = word;
                                    if (view())
                                        view()->updateShownCard();
                                }
                                flashSuccess();
                            }),
                                [](const rx::Error&) { });
    disposedIfPresent(subscription, disposeBag());
}

void WordPresenter::copyShownWordToCategory(const std::string& categoryId)
{
    const auto id = shownWordId();
    if (!id)
        return;
    auto subscription = dataRepository()
                            .copyWordsToCategory({ *id }, categoryId)
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(platform::guard(weakPtr(), [this] { flashSuccess(); }), [](const rx::Error&) { });
    disposedIfPresent(subscription, disposeBag());
}

void WordPresenter::removeShownWord()
{
    const auto id = shownWordId();
    if (!id)
        return;
    auto subscription = dataRepository()
                            .removeWordsFromCategories({ *id }, std::nullopt)
                            .subscribeOn(rx::schedulers::background())
                            .observeOn(rx::schedulers::main())
                            .subscribe(platform::guard(weakPtr(),
                                           [this, id] {
                                               std::erase_if(swipeHistoryItems, [id](const auto& item) { return item->wordId == *id; });
                                               flashSuccess();
                                               // Only that word's card goes; another card now shown keeps its turn.
                                               if (shownWordId() == id && view())
                                                   view()->discardShownCard();
                                           }),
                                [](const rx::Error&) { });
    disposedIfPresent(subscription, disposeBag());
}
