#pragma once

#include "account/ui/AccountRows.h"
#include "account/ui/SignInViewControllerDelegate.h"
#include "shell/MainViewController.h"
#include "transfer/BackupRestoreDialogListener.h"
#include "ui/DiffAdapter.h"
#include "ui/DiffAdapterListener.h"
#include "ui/ListItem.h"
#include "ui/MvpController.h"
#include "ui/Presenter.h"
#include "platform/rx/Forward.h"
#include "platform/services/GoogleSignIn.h"

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DriveService;
}
namespace platform::kit {
class TableView;
}

// The Drive backup and restore of the backup service, run with a client the menu has authorised.
// app/ fills them in at start; while one is empty its row logs and does nothing.
struct MenuDriveOperations {
    std::function<rx::Completable(platform::DriveService&)> backupToGoogleDrive;
    std::function<rx::Completable(platform::DriveService&)> restoreFromGoogleDrive;
};
MenuDriveOperations& menuDriveOperations();

class MenuView {
public:
    virtual ~MenuView() = default;
    virtual void showSections(std::vector<SectionItem> sections, bool animated) = 0;
    virtual void confirmResetAllProgress() = 0;
    virtual void openSupport() = 0;
    virtual void openEntry(const std::string& rowId) = 0;
    virtual void showProgress() = 0;
    virtual void flashSuccess() = 0;
    virtual void hideProgress() = 0;
    virtual void showError(const std::string& text) = 0;
    virtual void showMessage(std::optional<std::string> title, std::string message, std::function<void()> completion) = 0;
    virtual void showRestoreSucceeded(const std::string& message) = 0;
    virtual void showBackupFailed(const rx::Error& error) = 0;
    virtual void showRestoreFailed(const rx::Error& error) = 0;
    virtual void updateBadges() = 0;
    // Offers a new backup file through the share sheet; a view without one ignores it.
    virtual void shareBackupFile(const std::string& /*path*/) { }
    // The account rows' answers; a view without account rows ignores them.
    virtual void openSignIn() { }
    virtual void showAccountActions() { }
    virtual void confirmAccountDeletion() { }
};

// The account rows of the menu: shown when remote configuration lists sign-in or a sign-in is
// stored; the user's e-mail once a user is signed in.
struct MenuAccountRows {
    bool isVisible = false;
    std::optional<std::string> userEmail;
};

// Decides the menu's rows and carries out what they stand for. Owned by its screen. Main thread.
class MenuPresenter final : public Presenter<MenuView> {
public:
    void attach(MenuView& view) override;
    void reload();
    void onItemClick(const ListItem& item);
    void resetAllProgress();
    void signOut();
    void deleteAccount();
    // What the account rows show now: the stored token, remote configuration and the stored user.
    static MenuAccountRows accountRows();
    void backupToGoogleDrive(platform::DriveService& driveService);
    void restoreFromGoogleDrive(platform::DriveService& driveService);
    // The backup service's file and iCloud operations, run in the background with progress shown.
    void backupToFile();
    void restoreFromFile(const std::string& path);
    void backupToICloud();
    void restoreFromICloud();
    // `backupWarning`: the red line under "backup" while a backup is due.
    static std::vector<SectionItem> buildSections(const std::optional<std::string>& backupWarning, bool isRated, const MenuAccountRows& account = {});

private:
    enum class Operation { Backup, Restore };
    // Runs a backup or restore with the progress shown. A backup that succeeded flashes, or shows
    // `backupDoneText` when there is one; a restore shows its message; a failure its alert.
    void runOperation(const rx::Completable& operation, Operation kind, std::optional<std::string> backupDoneText = std::nullopt);
    // Runs `work` with the progress shown; on success `done` (when given), then the success mark; a
    // failure ends the progress and shows its alert.
    void runWithProgress(const rx::Completable& work, std::function<void()> done);
};

class MenuViewController final : public MvpController<MenuView, MenuPresenter>,
                                 public MenuView,
                                 public DiffAdapterListener,
                                 public MainScrollableTab,
                                 public SignInAdapterDelegateListener,
                                 public UserAdapterDelegateListener,
                                 public SignInViewControllerDelegate,
                                 public BackupRestoreDialogListener {
public:
    MenuViewController();
    ~MenuViewController() override;

    MenuPresenter& presenter() const { return *m_presenter; }
    MenuViewControllerListener* listener = nullptr;
    platform::kit::TableView* tableView() const { return m_table; }
    DiffAdapter& adapter() { return *m_adapter; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The title in the interface language as it is now.
    void updateTitle();
    void scrollToTop() override;
    void onItemClick(const ListItemPtr& item) override;

    void showSections(std::vector<SectionItem> sections, bool animated) override;
    void confirmResetAllProgress() override;
    void openSupport() override;
    void openEntry(const std::string& rowId) override;
    void showProgress() override;
    void flashSuccess() override;
    void hideProgress() override;
    void showError(const std::string& text) override;
    void openSignIn() override;
    void showAccountActions() override;
    void confirmAccountDeletion() override;

    void onSignInClicked(const std::string& itemId) override;
    void onUserClicked(const std::string& itemId) override;
    void onSignedIn() override;
    void showMessage(std::optional<std::string> title, std::string message, std::function<void()> completion) override;
    void showRestoreSucceeded(const std::string& message) override;
    void showBackupFailed(const rx::Error& error) override;
    void showRestoreFailed(const rx::Error& error) override;
    void updateBadges() override;
    void shareBackupFile(const std::string& path) override;

    void onBackupToICloud() override;
    void onBackupToGoogleDrive() override;
    void onBackupToFile() override;
    void onRestoreFromICloud() override;
    void onRestoreFromGoogleDrive() override;
    void onRestoreFromFile() override;

    // Google Drive backup and restore (rows of the backup sheet). The sign-in comes first: the
    // previous one restored silently, else the interactive one, then the Drive scope when missing
    // (a restored sign-in goes straight to the scope's round); a failed round says why in an alert;
    // the signed-in user's authoriser goes to driveService() before the presenter's operation runs.
    enum class BackupRestoreAction { Backup, Restore };
    std::optional<BackupRestoreAction> googleDriveBackupRestoreAction;
    void backupToGoogleDrive();
    void restoreFromGoogleDrive();
    void onPreviousSignInRestored(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error);
    void signInToGoogle();
    void onInteractiveSignInCompleted(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error);
    void onDriveScopeAdded(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error);
    // The screen's Drive client, made on first use.
    platform::DriveService& driveService();

private:
    std::unique_ptr<MenuPresenter> m_presenter = std::make_unique<MenuPresenter>();
    void startDriveRequest(BackupRestoreAction action);
    void runPendingDriveAction(const platform::GoogleUser& user);
    void requestDriveScope();
    // The "Authentication Error" alert with the failure's reason; the Drive client loses its authoriser.
    void showDriveAuthenticationError(const platform::GoogleSignInError& error);
    void showOperationFailed(const rx::Error& error, const char* templateKey);

    std::unique_ptr<platform::DriveService> m_driveService;
    // An expired Drive authorisation restarts the sign-in once for each request from the sheet.
    bool m_hasRetriedSignIn = false;
    std::unique_ptr<DiffAdapter> m_adapter;
    platform::kit::TableView* m_table = nullptr;
};
