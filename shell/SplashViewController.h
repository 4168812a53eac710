#pragma once

#include "platform/rx/PublishSubject.h"
#include "ui/MvpController.h"
#include "ui/Presenter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class NativeLanguage;
class SettingsDefaults;

namespace platform::kit {
class ActivityIndicator;
class Label;
}

class SplashView {
public:
    virtual ~SplashView() = default;
    virtual void showMainScreen(const std::optional<std::string>& shortcutId) = 0;
    virtual void showFirstStart(bool chooseLanguage) = 0;
    virtual void showPleaseWait() = 0;
    virtual void showUpdating() = 0;
    virtual void showStartupError(const std::string& text) = 0;
};

// Prepares the database behind the splash and routes: to the main screen when the native language
// is stored, else to the first-start flow. Owned by its screen.
class SplashPresenter final : public Presenter<SplashView> {
public:
    void start(const std::optional<std::string>& shortcutId);
    void route(const std::vector<NativeLanguage>& available, const std::optional<std::string>& shortcutId);

    // The stored language: the preference store's value when it is a valid one, else the settings
    // table's row when that is valid. A value other than "RUS", "ENG", "TUR" or "" counts as none.
    static bool isNativeLanguageStored();
    // Creates the process's database manager unless one exists; safe from several threads at once.
    static void ensureDatabaseManager();

    // The start-up's database step, on the background scheduler: raises when the database cannot
    // be used (tests replace it).
    std::function<void()> prepareDatabase = [] { prepareSharedDatabase(); };
    static void prepareSharedDatabase();
    // The exit status the last failed start-up calls for: 2 damaged, 3 in use by another program,
    // 4 cannot be written, 5 written by a newer version, 1 any other failure, 0 none.
    static int startupFailureStatus();

private:
    // The start-up's reads on the calling thread: `prepare`, then the offered languages and the
    // stored one. Damage met by any of them ends the start-up as a damaged file.
    static std::vector<NativeLanguage> readStart(const std::function<void()>& prepare);
    // What the splash shows for a failed start-up, in the interface language.
    static std::string startupErrorText(const rx::Error& error);

    // Ends the "please wait" and "updating" hints' timers.
    void stopHints();
    rx::PublishSubject<rx::Unit> m_hintsStopped;
};

class SplashViewController final : public MvpController<SplashView, SplashPresenter>, public SplashView {
public:
    static std::unique_ptr<SplashViewController> create(std::optional<std::string> shortcutId, std::optional<std::string> filePath);

    std::optional<std::string> shortcutId;
    std::optional<std::string> fileUrlToHandle;
    SplashPresenter& presenter() const { return *m_presenter; }

    platform::kit::Label* loadingLabel1 = nullptr;
    platform::kit::Label* loadingLabel2 = nullptr;
    platform::kit::ActivityIndicator* loadingIndicator = nullptr;

    void loadView() override;
    void viewDidLoad() override;
    void showMainScreen(const std::optional<std::string>& shortcutId) override;
    void showFirstStart(bool chooseLanguage) override;
    void showPleaseWait() override;
    void showUpdating() override;
    void showStartupError(const std::string& text) override;

private:
    std::unique_ptr<SplashPresenter> m_presenter = std::make_unique<SplashPresenter>();
};
