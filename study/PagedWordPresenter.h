#pragma once

#include "learning/rules/WordsForReviewInfo.h"
#include "platform/rx/Disposable.h"
#include "study/PagedWordView.h"
#include "ui/Presenter.h"

#include <chrono>
#include <cstdint>
#include <optional>

class DataRepository;
class SettingsDefaults;

// The presenter of the paged learn/review view: while the learn page shows, it counts the words
// due for review every 10 s in the background and puts the count on the review segment's badge
// (0.6 s after a changed count arrives). Owned by its screen; main thread.
class PagedWordPresenter : public Presenter<PagedWordView> {
public:
    static constexpr std::chrono::seconds kCountdownPeriod { 10 };
    static constexpr std::chrono::milliseconds kBadgeDelay { 600 };
    static constexpr int kReviewIndex = 1;

    // The shared services unless a test hands its own.
    struct Services {
        const DataRepository* dataRepository = nullptr;
        const SettingsDefaults* settings = nullptr;
    };
    PagedWordPresenter();
    explicit PagedWordPresenter(Services services);
    ~PagedWordPresenter() override;

    virtual void stopWordsForReviewCountdown();
    virtual void startWordsForReviewCountdown();
    bool isCountdownRunning() const { return wordsForReviewCountdown.has_value(); }

    std::optional<rx::Disposable> wordsForReviewCountdown;

private:
    void countWordsForReview(uint64_t countdown);

    Services m_services;
    uint64_t m_countdownRun = 0; // counts the countdowns stopped; a count of an earlier one is dropped
    uint64_t m_countTick = 0;    // counts the ticks; only the latest tick's count lands
    std::optional<WordsForReviewInfo> m_lastInfo;
};
