/*
 * Drives a browse session from load to finish. loadCards fetches either a fresh random set or the
 * stored one, stores its word order and opens the resumed page. pageSettled, translationRevealed
 * and speechFinished form the hands-free loop: each settled page records the session, and each
 * finished speech arms at most one timer that reveals the answer or turns the page. The remaining
 * methods run a card's word actions through the repository and report back through the view, which
 * may be gone by the time a result arrives.
 */
#include "study/BrowseFlashcardsPresenter.h"

#include "persistence/Category.h"
#include "persistence/WordCardData.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Scheduler.h"
#include "ui/ProgressHud.h"
#include "ui/StatusDialogController.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace {

// The cards in the order of `ids`; cards whose word is not listed go last, in their own order.
std::vector<std::shared_ptr<WordCardData>> inStoredOrder(const std::vector<std::shared_ptr<WordCardData>>& cards, const std::vector<int64_t>& ids)
{
    // Maps each listed id to its index. If an id repeats, emplace keeps its first index.
    std::unordered_map<int64_t, size_t> rank;
    for (size_t i = 0; i < ids.size(); ++i)
        rank.emplace(ids[i], i);
    auto rankOf = [&](const std::shared_ptr<WordCardData>& card) {
        if (card && card->word && card->word->id)
            if (auto found = rank.find(*card->word->id); found != rank.end())
                return found->second;
        // Unlisted or id-less cards rank after every listed one, and stable_sort keeps their
        // relative order. With ids {7,3}, cards [3,9,7] become [7,3,9].
        return ids.size();
    };
    auto sorted = cards;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return rankOf(a) < rankOf(b); });
    return sorted;
}

// The ids of the cards' words, in page order.
std::vector<int64_t> wordIds(const std::vector<std::shared_ptr<WordCardData>>& cards)
{
    std::vector<int64_t> ids;
    ids.reserve(cards.size());
    // Cards without a word or id are skipped, so the result can be shorter than cards.
    for (const auto& card : cards)
        if (card && card->word && card->word->id)
            ids.push_back(*card->word->id);
    return ids;
}

// A failure that leaves the screen as it was: only the log hears of it.
std::function<void(const rx::Error&)> logFailure(std::string what)
{
    return [what = std::move(what)](const rx::Error& error) { platform::log(what + ": " + error.message()); };
}

} // namespace

BrowseFlashcardsPresenter::BrowseFlashcardsPresenter(DataRepository& dataRepository, BrowseFlashcardsStateDefaults stateDefaults)
    : m_dataRepository(dataRepository)
    , m_stateDefaults(stateDefaults)
{
}

void BrowseFlashcardsPresenter::scheduleNextCard(int64_t delayMillis) { schedule(delayMillis, false); }

void BrowseFlashcardsPresenter::scheduleReveal(int64_t delayMillis) { schedule(delayMillis, true); }

void BrowseFlashcardsPresenter::cancelScheduledAction()
{
    if (m_scheduledAction)
        m_scheduledAction->dispose();
    m_scheduledAction.reset();
}

void BrowseFlashcardsPresenter::schedule(int64_t delayMillis, bool reveal)
{
    // Replacing any earlier step keeps a single pending timer, so a reveal and a page turn never
    // both fire.
    cancelScheduledAction();
    // The timer runs on the main scheduler (the virtual one in tests), so a step never races the
    // page it belongs to.
    m_scheduledAction = observeCancellable(rx::timer(std::chrono::milliseconds(delayMillis), rx::schedulers::main()), [this, reveal] {
        // The view may have gone before the delay ran out; the step is then dropped.
        if (!view())
            return;
        if (reveal)
            view()->revealCard();
        else
            view()->showNextCard();
    });
}

std::optional<bool> BrowseFlashcardsPresenter::pageSettled(const std::vector<std::shared_ptr<WordCardData>>& cards, int position,
    bool paused, bool translationShown)
{
    // The finish page sits at cards.size(), so it and any out-of-range position count as non-word
    // pages.
    const bool wordPage = position >= 0 && position < int(cards.size());
    const WordCardData* card = wordPage ? cards[size_t(position)].get() : nullptr;
    // A word page whose card lacks a word id clears the stored session, just as the finish page
    // does.
    if (card && card->word && card->word->id) {
        m_stateDefaults.setCurrentWordId(*card->word->id, m_playback.mode);
        m_stateDefaults.setCurrentWordPos(position, m_playback.mode);
    } else {
        m_stateDefaults.clear(m_playback.mode);
    }
    // Only leaving the word pages cancels the pending step; a null card on a word page keeps it.
    if (!wordPage) {
        cancelScheduledAction();
        return std::nullopt;
    }
    if (!card || !card->word)
        return std::nullopt;
    // Hands-free speaks the question side first unless paused: true when the question is German.
    if (m_playback.mode == BrowseFlashcardsMode::HandsFree)
        return paused ? std::nullopt : std::optional<bool>(questionIsForeign());
    // By hand, automatic speech says the German word whenever it is in sight.
    if (m_playback.autoTts && (questionIsForeign() || translationShown))
        return true;
    return std::nullopt;
}

std::optional<bool> BrowseFlashcardsPresenter::translationRevealed(bool paused) const
{
    // The answer is whichever side the question is not. By hand it is spoken only when autoTts is
    // on and the answer is the German side.
    const bool answerForeign = !questionIsForeign();
    if (m_playback.mode == BrowseFlashcardsMode::HandsFree)
        return paused ? std::nullopt : std::optional<bool>(answerForeign);
    if (m_playback.autoTts && answerForeign)
        return true;
    return std::nullopt;
}

void BrowseFlashcardsPresenter::speechFinished(bool foreign, bool paused)
{
    if (!playsOn(paused))
        return;
    // Finishing the question side arms the reveal, and finishing the answer side arms the page
    // turn. In Recognition, the German finishing reveals after translationDelayMillis, and the
    // translation finishing turns the page after swipeDelayMillis.
    if (foreign == questionIsForeign())
        scheduleReveal(m_playback.translationDelayMillis);
    else
        scheduleNextCard(m_playback.swipeDelayMillis);
}

int BrowseFlashcardsPresenter::startPosition(const std::vector<std::shared_ptr<WordCardData>>& cards,
    std::optional<int64_t> currentWordId, std::optional<int64_t> currentWordPos)
{
    if (cards.empty())
        return 0;
    // The stored word wins over the stored position, so a resumed session whose words have shifted
    // still opens on the same word.
    if (currentWordId) {
        auto found = std::find_if(cards.begin(), cards.end(), [&](const auto& card) {
            return card && card->word && card->word->id == currentWordId;
        });
        if (found != cards.end())
            return int(found - cards.begin());
    }
    // The fallback position is clamped into the word pages. With 5 cards, a stored 9 opens page 4,
    // and a missing or negative one opens page 0.
    const int64_t last = int64_t(cards.size()) - 1;
    return int(std::clamp<int64_t>(currentWordPos.value_or(0), 0, last));
}

void BrowseFlashcardsPresenter::loadCards(BrowseFlashcardsMode mode, std::vector<WordStatus> statuses,
    std::vector<std::string> categoryIds, WordCardMode cardMode, bool withVariants)
{
    auto* repository = &m_dataRepository;
    // The deferred load captures the repository pointer and a copy of the state store by value,
    // not this.
    auto stateDefaults = m_stateDefaults;
    // Because the load is deferred, the stored ids are read when the load runs, not when loadCards
    // is called.
    auto load = rx::Single<std::vector<std::shared_ptr<WordCardData>>>::deferred([=] {
        auto stored = stateDefaults.loadedWordIds(mode);
        if (stored.empty())
            return repository->getBrowseWords(std::nullopt, statuses, categoryIds, BrowseWordsOrder::Random, withVariants, cardMode);
        // A resumed session selects its words by id alone (no category filter) and still names the
        // chosen categories on its cards; the stored order is put back here.
        return repository->getBrowseWords(stored, std::nullopt, {}, BrowseWordsOrder::None, withVariants, cardMode, categoryIds)
            .map([stored](const std::vector<std::shared_ptr<WordCardData>>& cards) { return inStoredOrder(cards, stored); });
    }).map([stateDefaults, mode](const std::vector<std::shared_ptr<WordCardData>>& cards) {
        // Storing the loaded order right away makes the next visit resume exactly these words,
        // whether they came from a random draw or from the stored ids.
        stateDefaults.setLoadedWordIds(wordIds(cards), mode);
        return cards;
    });
    run(
        load,
        [this, mode](const std::vector<std::shared_ptr<WordCardData>>& cards) {
            // An empty result clears this mode's stored session before showing the empty state.
            if (cards.empty()) {
                m_stateDefaults.clear(mode);
                if (view())
                    view()->showNoCards();
                return;
            }
            auto position = startPosition(cards, m_stateDefaults.currentWordId(mode), m_stateDefaults.currentWordPos(mode));
            if (view())
                view()->showCards(cards, position);
        },
        [this](const rx::Error& error) {
            if (view())
                view()->showLoadError(error.message());
        });
}

void BrowseFlashcardsPresenter::restartSession(const std::vector<std::shared_ptr<WordCardData>>& cards)
{
    // An empty list stores nothing, so the previous order stays in place.
    if (!cards.empty())
        m_stateDefaults.setLoadedWordIds(wordIds(cards), m_playback.mode);
}

void BrowseFlashcardsPresenter::reloadWordCard(int64_t wordId, std::vector<std::string> categoryIds, WordCardMode cardMode)
{
    // By id alone, like a resumed session: an edit that took the word out of the chosen categories
    // still redraws its card. When it fails the card keeps what it showed.
    run(
        m_dataRepository.getBrowseWords(std::vector<int64_t> { wordId }, std::nullopt, {}, BrowseWordsOrder::None, true, cardMode,
            std::move(categoryIds)),
        [this](const std::vector<std::shared_ptr<WordCardData>>& cards) {
            // Only the first card is used; an empty result leaves the shown card as it was.
            if (!cards.empty() && view())
                view()->updateCard(cards.front());
        },
        logFailure("the browse card could not be reloaded"));
}

void BrowseFlashcardsPresenter::loadCardActions(const std::shared_ptr<WordCardData>& card)
{
    // A null card opens no menu and starts no query.
    if (!card)
        return;
    // Copy targets are the learner's own categories the word is not in yet. Without them no menu opens.
    run(
        m_dataRepository.getCategories({ .includeStandard = false, .excludedIds = card->allCategoriesIds() }),
        [this, card](const std::vector<Category>& categories) {
            if (view())
                view()->showCardActions(card, categories);
        },
        logFailure("the browse card's actions could not be loaded"));
}

void BrowseFlashcardsPresenter::flashSuccess()
{
    // Ends the progress a word action started before flashing success.
    if (view() && view()->statusDialog())
        view()->statusDialog()->hideProgress();
    ProgressHud::shared().flash(true, 0.3);
}

void BrowseFlashcardsPresenter::handleError(const rx::Error& error)
{
    // A failed word action ends the progress it started (and its overlay, if already up) before
    // the alert tells of it.
    if (view() && view()->statusDialog()) {
        view()->statusDialog()->hideProgress();
        if (ProgressHud::shared().isVisible())
            ProgressHud::shared().hide(false);
    }
    // Falls through to the base handling once the progress and overlay are gone.
    Presenter::handleError(error);
}

void BrowseFlashcardsPresenter::copyToCategory(const std::shared_ptr<WordCardData>& card, const std::string& categoryId)
{
    if (!card || !card->word || !card->word->id)
        return;
    // This action and the next two pass no failure handler of their own.
    run(m_dataRepository.copyWordsToCategory({ *card->word->id }, categoryId), [this] { flashSuccess(); });
}

void BrowseFlashcardsPresenter::resetCardWord(const std::shared_ptr<WordCardData>& card)
{
    if (!card || !card->word || !card->word->id)
        return;
    run(m_dataRepository.resetWord(*card->word->id, false), [this, card](const Word& word) {
        // The reset word replaces the word on the shared card itself, so every holder of that card
        // sees it before the view redraws.
        card->word = word;
        flashSuccess();
        if (view())
            view()->updateCard(card);
    });
}

void BrowseFlashcardsPresenter::removeCardWord(const std::shared_ptr<WordCardData>& card, int cardCount, BrowseFlashcardsMode mode)
{
    if (!card || !card->word || !card->word->id)
        return;
    // The word is copied out so the callback still names it even if the card changes in the
    // meantime.
    Word word = *card->word;
    run(m_dataRepository.removeWordsFromCategories({ *word.id }, std::nullopt), [this, word, cardCount, mode] {
        // cardCount is the caller's count from before removal. A count of 1 means this was the
        // last card, so the session ends in the no-cards state instead of dropping a page.
        if (cardCount == 1) {
            m_stateDefaults.clear(mode);
            if (view())
                view()->showNoCards();
        } else if (view()) {
            view()->removeCard(word);
        }
    });
}
