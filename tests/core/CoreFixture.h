#pragma once

#include "core/DeviceLocale.h"
#include "core/Localization.h"
#include "platform/base/PreferenceStore.h"
#include "platform/rx/TestScheduler.h"
#include "platform/services/FakeRemoteConfigClient.h"
#include "platform/services/RecordingAnalyticsClient.h"
#include "platform/services/RecordingSystemActions.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace coretest {

// A bundle of its own for a test: interface texts in English, Russian and German, the language-code
// map, the analytics options file and the information dictionary. Removed afterwards.
class FixtureBundle {
public:
    FixtureBundle();
    ~FixtureBundle();
    const std::filesystem::path& path() const { return m_path; }
    void write(const std::string& relativePath, const std::string& content) const;
    void remove(const std::string& relativePath) const;

private:
    std::filesystem::path m_path;
};

// Everything a core test needs in place: virtual time (background work on the main loop), memory
// preference stores, the fixture bundle, an English device, and fake outside clients.
class CoreFixture {
public:
    explicit CoreFixture(rx::TestScheduler::Background background = rx::TestScheduler::Background::OnMainLoop);
    ~CoreFixture();

    platform::PreferenceStore& preferences() { return *m_standard; }
    platform::PreferenceStore& secrets() { return *m_secrets; }

    rx::TestScheduler scheduler;
    FixtureBundle bundle;
    DeviceLocaleOverride locale { "en-US" };
    platform::RecordingAnalyticsClient analytics;
    platform::FakeRemoteConfigClient remoteClient;
    platform::RecordingSystemActions actions;

private:
    std::shared_ptr<platform::PreferenceStore> m_standard;
    std::shared_ptr<platform::PreferenceStore> m_secrets;
};

} // namespace coretest
