#pragma once

#include "platform/base/Calendar.h"
#include "platform/base/PreferenceStore.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/TestDriver.h"
#include "platform/kit/Window.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "platform/services/RecordingLocalNotifications.h"

#include "persistence/PreferenceAccess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace platform::kit {
class ViewController;
}
class MainViewController;

// An in-memory database with the current schema, memory-only preferences, virtual time in
// Europe/Berlin, English texts, background work run at once, and recording analytics and
// notification doubles.
class ShellTest : public ::testing::Test {
public:
    // 2026-05-05 12:00 in Europe/Berlin.
    static constexpr int64_t kNow = 1777975200;

protected:
    ShellTest();
    ~ShellTest() override;

    std::vector<std::string> eventNames() const;
    // A window of the named device showing the main screen (inside its navigation controller).
    MainViewController& showMainScreen(platform::kit::Window& window, std::optional<std::string> shortcut = std::nullopt,
        std::optional<std::string> file = std::nullopt);

    // The database folders of a start-up under test: never the learner's own.
    std::filesystem::path root;
    MemoryPreferences databasePreferences;

    platform::VirtualTime time { double(kNow) };
    platform::ScopedMemoryPreferences prefs;
    platform::TimeZoneOverride zone { "Europe/Berlin", "de-DE" };
    platform::RecordingAnalyticsClient analytics;
    platform::RecordingLocalNotifications notifications;
};
