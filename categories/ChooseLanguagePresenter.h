#pragma once

#include "categories/ChooseLanguageView.h"
#include "ui/Presenter.h"

#include <cstdint>
#include <optional>
#include <vector>

class DataRepository;
class SettingsDefaults;

// Fetches what the first-start steps offer (languages, regions, categories), stores the chosen
// categories and the daily goal, and ends the flow. Which step shows and every back-step belong to
// the screen. Owned by ChooseLanguageViewController; main thread. Loads and saves run on the
// background scheduler and report on the main one, bound to the presenter.
class ChooseLanguagePresenter final : public Presenter<ChooseLanguageView> {
public:
    ChooseLanguagePresenter(DataRepository& dataRepository, SettingsDefaults& settings);

    // True while a language load, a category load or a category save runs.
    bool busy() const { return m_busy; }
    // Whether finish has run: the flow is over.
    bool isFinished() const { return m_finished; }

    void start(bool shouldChooseLanguage);
    // The regions step when regions are configured and some are offered, else the categories.
    void continueAfterLanguage();
    void loadCategories();
    // Ignored while busy: one save at a time.
    void saveCategories(const std::vector<Category>& categories);
    // Stores the goal and opens the main screen; only the first call does anything.
    void finish(std::optional<int64_t> goal);

    // The goal step always opens with this goal chosen.
    static constexpr int64_t kInitialGoal = 10;

private:
    // A failed load is logged and leaves the step as it is.
    void loadFailed(const rx::Error& error);

    DataRepository& m_dataRepository;
    SettingsDefaults& m_settings;
    bool m_busy = false;
    bool m_finished = false;
};
