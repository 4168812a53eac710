#pragma once

#include "persistence/repository/SettingsRepository.h"
#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "settings/SettingsDefaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A fresh in-memory database with the current schema on the shared connection, memory-only
// preference stores, virtual time (a main loop bound to the test's thread) in Europe/Berlin, and
// English interface texts.
class SettingsTest : public ::testing::Test {
public:
    // 2026-05-05 12:00 in Europe/Berlin.
    static constexpr int64_t kNow = 1777975200;

protected:
    SettingsTest();
    ~SettingsTest() override;

    platform::PreferenceStore& store() { return prefs.standard(); }
    // The settings row: nothing when absent, an empty optional inside for NULL.
    std::optional<std::optional<std::string>> row(const std::string& name) const;
    // The row's text, "<NULL>" or "<none>".
    std::string rowText(const std::string& name) const;
    void setRow(const std::string& name, const std::optional<std::string>& value);
    int64_t rowCount() const;

    platform::VirtualTime time { double(kNow) };
    platform::ScopedMemoryPreferences prefs;
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    SettingsDefaults settings { &SettingsRepository::shared() };
};
