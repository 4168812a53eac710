/*
 * Runs the review badge's countdown: a main-thread interval calls countWordsForReview at once and
 * then every kCountdownPeriod. Each call asks the repository for the due-word info, and a fresh,
 * changed result sets the segment's badge after kBadgeDelay. Two counters discard stale results:
 * m_countdownRun rejects results from a countdown already stopped, and m_countTick rejects all but
 * the latest tick's result. start always stops the previous countdown first.
 */
#include "study/PagedWordPresenter.h"

#include "learning/rules/WordsForReviewInfo.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Log.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Scheduler.h"
#include "platform/rx/Single.h"
#include "settings/SettingValues.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "ui/SegmentedControls.h"

PagedWordPresenter::PagedWordPresenter()
    : PagedWordPresenter(Services { &RepositoryDI::dataRepository(), &SettingsDI::settingsDefaults() })
{
}

PagedWordPresenter::PagedWordPresenter(Services services)
    : m_services(services)
{
}

PagedWordPresenter::~PagedWordPresenter() { stopWordsForReviewCountdown(); }

void PagedWordPresenter::stopWordsForReviewCountdown()
{
    // A count still on its way belongs to the countdown that stops here.
    ++m_countdownRun;
    // Disposing ends the interval; resetting the optional makes isCountdownRunning false.
    if (wordsForReviewCountdown)
        wordsForReviewCountdown->dispose();
    wordsForReviewCountdown.reset();
}

void PagedWordPresenter::startWordsForReviewCountdown()
{
    stopWordsForReviewCountdown();
    // Clearing the last info means the first count of a new countdown always reaches the badge,
    // even if it matches the old one.
    m_lastInfo.reset();
    const uint64_t countdown = m_countdownRun;
    // startWith(0) makes the first count run immediately instead of after 10 s.
    wordsForReviewCountdown = observeCancellable(rx::interval(kCountdownPeriod, rx::schedulers::main()).startWith(0),
        [this, countdown] { countWordsForReview(countdown); });
}

void PagedWordPresenter::countWordsForReview(uint64_t countdown)
{
    // Only the latest tick's count lands, and only a changed one moves the badge.
    const uint64_t tick = ++m_countTick;
    run(
        m_services.dataRepository->getWordsForReviewInfoSingle(),
        [this, countdown, tick](const WordsForReviewInfo& info) {
            // A slow query from tick 3 that arrives after tick 4 has started is dropped, because
            // m_countTick is already 4.
            if (countdown != m_countdownRun || tick != m_countTick || m_lastInfo == info)
                return;
            m_lastInfo = info;
            // An unknown stored value reads as the default, "selected".
            const bool all = m_services.settings->reviewWordsFromCategories() == ReviewWordsFromCategoriesValue::All;
            // The "all" setting counts every due word; any other value counts only the words from
            // the selected categories.
            const int64_t count = all ? info.wordsForReviewTotal : info.wordsForReview;
            observe(rx::timer(kBadgeDelay, rx::schedulers::main()), [this, count] {
                // The badge is set only if the view and its control still exist when the delay
                // ends.
                if (auto* v = view())
                    if (auto* control = v->segmentedControl())
                        control->setBadge(kReviewIndex, int(count));
            });
        },
        // A failed query ends the countdown; the badge keeps its value.
        [this, countdown](const rx::Error& error) {
            platform::log("the review badge could not count the due words: " + error.message());
            // Only a failure from the current countdown stops it; a failure from an earlier
            // countdown leaves the new one running.
            if (countdown == m_countdownRun)
                stopWordsForReviewCountdown();
        });
}
