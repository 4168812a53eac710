#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The analytics events that carry parameters or are shared by several screens. Events without
// parameters are logged by the screens through logEvent directly. Fire-and-forget; any thread.
class Analytics {
public:
    static void logEvent(const std::string& name);

    static void logCategoryOpen(bool isCustom);
    static void logCategoryImportClicked(bool isCustom);
    static void logCategoryResetProgress(bool isCustom);
    static void logCategoryClear(bool isCustom);
    static void logCategoryRemove(bool isCustom);
    static void logSettingsChangeAutoTtsEnabled(bool value);
    static void logSettingsChangeEnableNotifications(bool value);
    static void logOnboardingChooseRegion(const std::string& value);
    static void logOnboardingChooseDailyGoal(std::optional<int64_t> goal);
    static void logImportCategoryFileSuccess(int64_t count, bool isCustom);
    static void logImportCsvSuccess(int64_t count, bool isCustom);
    static void logImportApkgSuccess(int64_t count, bool isCustom);
    static void logImportCategoryFileError(int64_t count, bool isCustom);
    static void logImportCsvError(int64_t count, bool isCustom);
    static void logImportApkgError(int64_t count, bool isCustom);
    static void logSettingsChangeTtsSpeed(float value);
    static void logSettingsChangeNightMode(const std::string& value);
    static void logSettingsChangeNativeLanguage(const std::string& value);
    static void logSettingsChangeRegion(const std::string& value);
    static void logSettingsChangeEnableKeyboardInput(const std::string& value);
    static void logSettingsChangeEnableGuessingGame(const std::string& value);
    static void logSettingsChangeNewWordsCardMode(const std::string& value);
    static void logSettingsChangeWordLearningCardMode(const std::string& value);
    static void logSettingsChangeWordReviewCardMode(const std::string& value);
    static void logSettingsChangeDailyGoal(const std::string& value);
    static void logPushShow(const std::string& type);
    static void logPushOpen(const std::string& type);
    static void logPushDismiss(const std::string& type);
    static void logStatsView(int64_t period);

    static void setUserProperty(const std::string& name, const std::string& value);

private:
    static void logCategoryEvent(const std::string& suffix, bool isCustom);
    static void logPushEvent(const std::string& name, const std::string& type);
    static void logImportEvent(const std::string& name, int64_t count, bool isCustom);
    static void logValue(const std::string& name, const std::string& value);
};

// Configures the outside analytics and remote-configuration client once per process from the
// bundle's options file "GoogleService-Info_de_ru.plist". The application delegate and the
// remote-configuration storage both call it, from any thread; the first call configures, every
// other call (also one racing it) waits for that and then does nothing. A missing or unreadable
// options file is a broken bundle and stops the application.
class FirebaseInitializer {
public:
    static FirebaseInitializer& shared();

    void initialize();
    bool isInited() const;

    // For tests: a fresh initializer with its own once-flag.
    FirebaseInitializer() = default;

private:
    mutable std::mutex m_mutex;
    bool m_inited = false;
};
