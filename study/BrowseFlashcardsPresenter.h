#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"
#include "platform/rx/Disposable.h"
#include "study/BrowseFlashcardsMode.h"
#include "study/BrowseFlashcardsStateDefaults.h"
#include "study/BrowseFlashcardsView.h"
#include "ui/Presenter.h"

#include <optional>

class DataRepository;

// Loads and resumes a browse session, holds the one pending hands-free step and carries out the
// word actions of a card. Every load and write runs on the background scheduler and delivers on
// main; all of it ends when the screen detaches. A failed word action ends its progress and shows
// the error alert. Owned by the browse screen; main thread.
class BrowseFlashcardsPresenter : public Presenter<BrowseFlashcardsView> {
public:
    // How a session plays: set by the screen before it loads.
    struct Playback {
        BrowseFlashcardsMode mode = BrowseFlashcardsMode::Manual;
        WordCardMode cardMode = WordCardMode::Recognition;
        bool autoTts = false;
        int64_t translationDelayMillis = 2000;
        int64_t swipeDelayMillis = 2000;
    };

    BrowseFlashcardsPresenter(DataRepository& dataRepository, BrowseFlashcardsStateDefaults stateDefaults = {});

    void setPlayback(const Playback& playback) { m_playback = playback; }
    const Playback& playback() const { return m_playback; }
    // The question side is German unless the card asks for the German word.
    bool questionIsForeign() const { return m_playback.cardMode != WordCardMode::Reproduction; }

    // A page settled. The session stores it (a word page by its word and place; any other page
    // clears the stored session), the finish page ends the pending step, and the answer names the
    // side of a word page to speak now: the German (true), the translation (false) or none.
    std::optional<bool> pageSettled(const std::vector<std::shared_ptr<WordCardData>>& cards, int position, bool paused,
        bool translationShown);
    // The shown card's translation was revealed: the side to speak now, if any.
    std::optional<bool> translationRevealed(bool paused) const;
    // Whether speech started now leads to the next hands-free step when it finishes.
    bool playsOn(bool paused) const { return m_playback.mode == BrowseFlashcardsMode::HandsFree && !paused; }
    // A side finished speaking: while playing, the question is revealed after its delay, and
    // after the answer the page turns after its delay.
    void speechFinished(bool foreign, bool paused);

    void scheduleNextCard(int64_t delayMillis);
    void scheduleReveal(int64_t delayMillis);
    void cancelScheduledAction();
    bool hasScheduledAction() const { return m_scheduledAction.has_value(); }

    void loadCards(BrowseFlashcardsMode mode, std::vector<WordStatus> statuses, std::vector<std::string> categoryIds,
        WordCardMode cardMode, bool withVariants);
    // Going back to the first card after the finish page starts a new session over the same cards
    // in the same order: their order is stored again, so a later visit resumes it.
    void restartSession(const std::vector<std::shared_ptr<WordCardData>>& cards);
    void reloadWordCard(int64_t wordId, std::vector<std::string> categoryIds, WordCardMode cardMode);
    void loadCardActions(const std::shared_ptr<WordCardData>& card);
    void copyToCategory(const std::shared_ptr<WordCardData>& card, const std::string& categoryId);
    void resetCardWord(const std::shared_ptr<WordCardData>& card);
    void removeCardWord(const std::shared_ptr<WordCardData>& card, int cardCount, BrowseFlashcardsMode mode);

    // The page to open for loaded cards: the stored word's page, else the stored position, else 0,
    // always within the word pages (a resumed session may have lost words since).
    static int startPosition(const std::vector<std::shared_ptr<WordCardData>>& cards, std::optional<int64_t> currentWordId,
        std::optional<int64_t> currentWordPos);

    const BrowseFlashcardsStateDefaults& stateDefaults() const { return m_stateDefaults; }

protected:
    void handleError(const rx::Error& error) override;

private:
    void schedule(int64_t delayMillis, bool reveal);
    void flashSuccess();

    DataRepository& m_dataRepository;
    BrowseFlashcardsStateDefaults m_stateDefaults;
    std::optional<rx::Disposable> m_scheduledAction;
    Playback m_playback;
};
