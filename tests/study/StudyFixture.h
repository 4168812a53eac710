/*
 * Declares the study test base, whose members hold virtual time, memory-only preferences, a
 * time-zone override and the recording doubles for the length of one test. It also declares
 * FakeWordView, a view double that records each presenter call in public fields for assertions.
 */
#pragma once

#include "learning/ScreenStates.h"
#include "persistence/Word.h"
#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/Random.h"
#include "platform/base/RunLoop.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "platform/services/RecordingLocalNotifications.h"
#include "study/WordView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// An in-memory database with the current schema and one selected category, memory-only
// preferences (Russian as native language, English texts), virtual time in Europe/Berlin, background
// work run at once, random draws of 0, and recording analytics and notification doubles.
class StudyTest : public ::testing::Test {
public:
    // 2026-05-05 12:00 in Europe/Berlin.
    static constexpr int64_t kNow = 1777975200;

protected:
    StudyTest();
    ~StudyTest() override;

    // A word with a Russian translation in the category "top100".
    Word addWord(const std::string& text, const std::string& translation = "перевод", int64_t qRec = 0, int64_t qRep = 0);
    // Runs a COUNT query through the data repository and returns its number.
    int64_t count(const std::string& sql);
    std::optional<Word> word(int64_t id);
    void setSetting(const std::string& key, const std::string& value);
    void runUntilIdle() { time.runUntilIdle(); }
    std::vector<std::string> eventNames() const;

    // Declared first among the members, so the virtual time exists before the others are built and
    // is destroyed after them.
    platform::VirtualTime time { double(kNow) };
    platform::ScopedMemoryPreferences prefs;
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    platform::RecordingAnalyticsClient analytics;
    platform::RecordingLocalNotifications notifications;
    // Owned here; the constructor installs its raw pointer globally and the destructor clears it.
    std::unique_ptr<platform::ScriptedRandom> random;
};

// The learning screen as a list of the calls its presenter made.
class FakeWordView : public WordView {
public:
    // Records the previous-state pointer exactly as passed, nullptr included, next to the shared
    // new state.
    void render(const ScreenState* previous, const std::shared_ptr<ScreenState>& state) override
    {
        previousStates.push_back(previous);
        states.push_back(state);
    }
    void setUndoEnabled(bool enabled) override { undoEnabledCalls.push_back(enabled); }
    void updateProgress(const StateWord&) override { ++progressUpdates; }
    void updateCountdown() override { ++countdownTicks; }
    void updateShownCard() override { ++shownCardUpdates; }
    void showWordActions(const std::shared_ptr<WordCardData>&, const std::vector<Category>& categories, bool undoAllowed) override
    {
        actionCategories = categories;
        actionsUndoAllowed = undoAllowed;
        ++wordActions;
    }
    // Stores the dismiss callback without calling it, so a test decides when the dialog counts as
    // closed.
    void showFirstMemorizedWordDialog(std::function<void()> onDismissed) override { firstMemorizedDialogs.push_back(std::move(onDismissed)); }
    void discardShownCard() override { ++discards; }
    void showErrorAlert(const std::string& message) override { alerts.push_back(message); }
    // No status dialog exists in the double, so callers get nullptr.
    StatusDialogController* statusDialog() override { return nullptr; }

    template <class T>
    T* last() const
    {
        // Returns nullptr both when nothing was rendered and when the latest state is not a T;
        // earlier states are not searched.
        return states.empty() ? nullptr : dynamic_cast<T*>(states.back().get());
    }

    std::vector<const ScreenState*> previousStates;
    std::vector<std::shared_ptr<ScreenState>> states;
    std::vector<bool> undoEnabledCalls;
    int countdownTicks = 0;
    int progressUpdates = 0;
    int shownCardUpdates = 0;
    int wordActions = 0;
    std::vector<Category> actionCategories;
    std::optional<bool> actionsUndoAllowed;
    std::vector<std::function<void()>> firstMemorizedDialogs;
    int discards = 0;
    std::vector<std::string> alerts;
};
