/*
 * Runs the first-start flow one step at a time. `start` either loads the native languages or goes
 * straight to `continueAfterLanguage`. That opens the regions step or loads the categories.
 * `saveCategories` stores the chosen categories and then asks the view for the goal step, and
 * `finish` stores the goal and opens the main screen. `m_busy` is set before each load or save and
 * cleared in both of its callbacks, and `m_finished` stops a second save or finish once the flow
 * is over. Each result goes to the view only while one is attached.
 */
#include "categories/ChooseLanguagePresenter.h"

#include "core/Analytics.h"
#include "core/BaseDefaults.h"
#include "core/PreferenceKeys.h"
#include "persistence/repository/DataRepository.h"
#include "platform/base/Log.h"
#include "platform/rx/Rx.h"
#include "platform/services/AnalyticsClient.h"
#include "settings/SettingsDefaults.h"
#include "ui/UiUtils.h"

ChooseLanguagePresenter::ChooseLanguagePresenter(DataRepository& dataRepository, SettingsDefaults& settings)
    : m_dataRepository(dataRepository)
    , m_settings(settings)
{
}

void ChooseLanguagePresenter::start(bool shouldChooseLanguage)
{
    if (!shouldChooseLanguage) {
        continueAfterLanguage();
        return;
    }
    // The screen reads `busy()` and ignores taps and the Next button until the languages arrive.
    m_busy = true;
    run(
        m_dataRepository.getNativeLanguagesWithCategories(),
        [this](const std::vector<NativeLanguage>& languages) {
            m_busy = false;
            // The view may have been detached before the load reports.
            if (view())
                view()->showLanguages(UiUtils::sortedNativeLanguages(languages));
        },
        [this](const rx::Error& error) { loadFailed(error); });
}

void ChooseLanguagePresenter::loadFailed(const rx::Error& error)
{
    m_busy = false;
    platform::log(std::string("Choose language: ") + error.message());
}

void ChooseLanguagePresenter::continueAfterLanguage()
{
    // A region step with nothing to tap would end the flow there: it opens only for regions offered.
    if (m_settings.hasRegions() && !offeredRegions().empty()) {
        // The list is fetched a second time here, so the regions shown are fetched at this call.
        if (view())
            view()->showRegions(offeredRegions());
        return;
    }
    loadCategories();
}

void ChooseLanguagePresenter::loadCategories()
{
    m_busy = true;
    // Read from stored preferences: nothing stored, or text that is no raw value, gives None.
    const NativeLanguage language
        = nativeLanguageFromRawValue(BaseDefaults().getString(PreferenceKeys::nativeLanguage, "").value_or("")).value_or(NativeLanguage::None);
    // Word counts are asked for, and the category with id "custom" is left out.
    auto categories = m_dataRepository.getCategories({ .withWordsCount = true, .excludedIds = { "custom" } });
    run(
        categories,
        [this, language](const std::vector<Category>& list) {
            m_busy = false;
            // The language is recorded as a user property only once its categories have loaded.
            Analytics::setUserProperty("native_language", rawValue(language));
            if (view())
                view()->showCategories(list);
        },
        [this](const rx::Error& error) { loadFailed(error); });
}

void ChooseLanguagePresenter::saveCategories(const std::vector<Category>& categories)
{
    // A second Next while a save runs, or after the flow ended, stores nothing.
    if (m_busy || m_finished)
        return;
    m_busy = true;
    std::vector<std::string> ids;
    for (const auto& category : categories)
        ids.push_back(category.id.value_or(""));
    run(
        m_dataRepository.selectOnlyCategories(ids),
        [this, ids] {
            m_busy = false;
            // One event per stored id, sent only after the save succeeded.
            for (const auto& id : ids)
                platform::analyticsClient().logEvent("category_selected_onboarding", platform::AnalyticsParameters { { "categoryId", id } });
            if (view())
                view()->showDailyGoal(kInitialGoal);
        },
        [this](const rx::Error& error) {
            // Clearing busy lets the user tap Next again and retry after the error.
            m_busy = false;
            if (view())
                view()->showCategoriesNotSaved(error.message());
        });
}

void ChooseLanguagePresenter::finish(std::optional<int64_t> goal)
{
    // Only the first call stores the goal and opens the main screen. `m_busy` is not checked here.
    if (m_finished)
        return;
    m_finished = true;
    // No goal (nullopt) is stored as it comes.
    m_settings.setDailyGoal(goal);
    Analytics::logOnboardingChooseDailyGoal(goal);
    if (view())
        view()->openMainScreen();
}
