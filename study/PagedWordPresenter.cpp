#include "study/PagedWordPresenter.h"

#include "learning/rules/WordsForReviewInfo.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/RunLoop.h"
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

PagedWordPresenter::~PagedWordPresenter()
{
    m_weakFactory.invalidateWeakPtrs();
    stopWordsForReviewCountdown();
}

void PagedWordPresenter::stopWordsForReviewCountdown()
{
    if (wordsForReviewCountdown)
        wordsForReviewCountdown->dispose();
    wordsForReviewCountdown.reset();
}

void PagedWordPresenter::startWordsForReviewCountdown()
{
    stopWordsForReviewCountdown();
    const DataRepository* repository = m_services.dataRepository;
    auto main = rx::schedulers::main();
    auto subscription = rx::interval(kCountdownPeriod, main)
                            .startWith(0)
                            .flatMapLatest([repository](const int64_t&) {
                                return repository->getWordsForReviewInfoSingle().subscribeOn(rx::schedulers::background());
                            })
                            .distinctUntilChanged()
                            .observeOn(main)
                            .subscribe(platform::guard(m_weakFactory.weakPtr(), [this](const WordsForReviewInfo& info) {
                                // An unknown stored value reads as the default, "selected".
                                const bool all = m_services.settings->reviewWordsFromCategories() == ReviewWordsFromCategoriesValue::All;
                                const int64_t count = all ? info.wordsForReviewTotal : info.wordsForReview;
                                platform::RunLoop::main().postAfter(kBadgeDelay, platform::guard(m_weakFactory.weakPtr(), [this, count] {
                                    if (auto* v = view())
                                        if (auto* control = v->segmentedControl())
                                            control->setBadge(kReviewIndex, int(count));
                                }));
                            }),
                                // A failed query ends the countdown; the badge keeps its value.
                                [](const rx::Error&) { });
    disposedIfPresent(subscription, disposeBag());
    wordsForReviewCountdown = subscription;
}
