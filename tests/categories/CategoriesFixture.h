#pragma once

#include "persistence/repository/DataRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "settings/SettingsDefaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// An in-memory database with the current schema and a small set of categories, memory-only
// preferences, virtual time in Europe/Berlin, English texts, background work run at once and
// recording analytics.
//
// The categories: "custom" (the learner's own words), "top100" (preselected, two words),
// "animals_basic" (one word), "empty_one" (no words) with Russian and English names, and
// "eng_only" with an English name alone. `russianOnly` leaves out every English name.
class CategoriesTest : public ::testing::Test {
public:
    static constexpr int64_t kNow = 1777975200;

protected:
    explicit CategoriesTest(bool russianOnly = false);
    ~CategoriesTest() override;

    void execute(const std::string& sql);
    int64_t count(const std::string& sql) const;
    // The settings row: "<none>" when absent, "<NULL>" for NULL.
    std::string rowText(const std::string& name) const;
    std::optional<std::string> preference(const std::string& key);
    std::vector<std::string> eventNames() const;
    // The ids carried by the "category_selected_onboarding" events, in order.
    std::vector<std::string> selectedEventIds() const;
    std::vector<std::string> selectedIds() const;

    platform::VirtualTime time { double(kNow) };
    platform::ScopedMemoryPreferences prefs;
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    platform::RecordingAnalyticsClient analytics;
    std::optional<SettingsDefaults> settings;
    std::optional<DataRepository> repository;
};
