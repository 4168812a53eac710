#pragma once

#include "learning/rules/CardModes.h"
#include "learning/rules/WordStatus.h"
#include "platform/base/WeakPtr.h"
#include "platform/rx/Disposable.h"
#include "study/BrowseFlashcardsMode.h"
#include "study/BrowseFlashcardsStateDefaults.h"
#include "study/BrowseFlashcardsView.h"
#include "ui/Presenter.h"

#include <optional>

class DataRepository;

// Loads and resumes a browse session, holds the one pending hands-free step and carries out the
// word actions of a card. Every load and write runs on the background scheduler and delivers on
// main; all of it ends when the screen detaches. Owned by the browse screen; main thread.
class BrowseFlashcardsPresenter : public Presenter<BrowseFlashcardsView> {
public:
    BrowseFlashcardsPresenter(DataRepository& dataRepository, BrowseFlashcardsStateDefaults stateDefaults = {});

    void scheduleNextCard(int64_t delayMillis);
    void scheduleReveal(int64_t delayMillis);
    void cancelScheduledAction();
    bool hasScheduledAction() const { return m_scheduledAction.has_value(); }

    void loadCards(BrowseFlashcardsMode mode, std::vector<WordStatus> statuses, std::vector<std::string> categoryIds,
        WordCardMode cardMode, bool withVariants);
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
    platform::WeakPtr<BrowseFlashcardsPresenter> weakPtr() const { return m_weakFactory.weakPtr(); }

private:
    void schedule(int64_t delayMillis, bool reveal);
    void flashSuccess();

    DataRepository& m_dataRepository;
    BrowseFlashcardsStateDefaults m_stateDefaults;
    std::optional<rx::Disposable> m_scheduledAction;
    mutable platform::WeakPtrFactory<BrowseFlashcardsPresenter> m_weakFactory { this }; // last member
};
