/*
 * Builds and drives the menu tab as a presenter and a view controller. MenuPresenter turns the
 * backup reminder, the rating state and the account into table sections, then hands them to
 * AdsEntries to add its consent row. It routes row taps to the view and runs backups, restores,
 * resets and account deletion as reactive work behind a progress dialog, reloading the sections
 * after those that change them. MenuViewController owns the table, the alerts and the Google
 * sign-in chain for Drive: it restores a previous sign-in, signs in interactively when needed and
 * asks for the Drive file scope. It then hands an authorised drive service to the presenter.
 * googleDriveBackupRestoreAction records which request that chain ends in, and m_hasRetriedSignIn
 * allows one new sign-in per request when the authorisation has expired.
 */
#include "shell/MenuViewController.h"

#include "account/AccountDI.h"
#include "account/ui/ProviderAuthorization.h"
#include "account/ui/SignInViewController.h"
#include "account/ui/SignUpViewController.h"
#include "core/AccountDefaults.h"
#include "core/Analytics.h"
#include "core/ColorScheme.h"
#include "core/DI.h"
#include "core/ErrorText.h"
#include "core/Localization.h"
#include "core/MiscHelper.h"
#include "core/PreferenceKeys.h"
#include "core/RatingDefaults.h"
#include "persistence/repository/DataRepository.h"
#include "persistence/repository/RepositoryDI.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/PreferenceStore.h"
#include "platform/kit/AlertController.h"
#include "platform/kit/TableView.h"
#include "platform/rx/Rx.h"
#include "platform/services/FilePicker.h"
#include "platform/services/GoogleDrive.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SystemActions.h"
#include "settings/ui/TextFormat.h"
#include "shell/SceneDelegate.h"
#include "shell/AdsEntries.h"
#include "shell/ShellOpeners.h"
#include "transfer/BackupRestore.h"
#include "ui/AlertFactory.h"
#include "ui/ButtonRows.h"
#include "ui/ProgressHud.h"

using namespace platform::kit;
using MenuButton = ButtonAdapterDelegate::Item;

// One shared instance, made on first use; while its Drive operations are empty the presenter logs
// and does nothing.
MenuDriveOperations& menuDriveOperations()
{
    static MenuDriveOperations operations;
    return operations;
}

MenuAccountRows MenuPresenter::accountRows()
{
    MenuAccountRows rows;
    // The rows show when remote config allows sign-in or a token is stored, so a learner with a
    // token keeps them even when sign-in is hidden.
    rows.isVisible = DI::remoteConfig().isSignInVisible() || AccountDefaults::shared().accessToken().has_value();
    if (!rows.isVisible)
        return rows;
    std::optional<User> user;
    // Only a value delivered during subscribe is used; with none, userEmail stays empty and the
    // sign-in row shows instead.
    auto read = AccountDI::accountRepository().getUser().subscribe([&user](const std::optional<User>& stored) { user = stored; });
    if (user)
        rows.userEmail = user->email;
    return rows;
}

std::vector<SectionItem> MenuPresenter::buildSections(const std::optional<std::string>& backupWarning, bool isRated, const MenuAccountRows& account)
{
    std::vector<SectionItem> sections;
    if (account.isVisible) {
        // Exactly one account row: the user's email when known, otherwise a sign-in button.
        ListItemPtr row;
        if (account.userEmail)
            row = makeItem<UserAdapterDelegate::Item>("user", *account.userEmail);
        else
            row = makeItem<SignInAdapterDelegate::Item>("sign_in", localized("account_btn_sign_in"));
        sections.emplace_back(std::vector<ListItemPtr> { row }, "sign_in_section");
    }
    sections.emplace_back(std::vector<ListItemPtr> { makeItem<MenuButton>("settings", localized("main_menu_settings"),
                              ButtonRowOptions { .disclosureIndicator = true, .imageName = "ic_preferences",
                                  .accessibilityIdentifier = "menu_btn_settings" }) },
        "section_settings");
    std::vector<ListItemPtr> apps { makeItem<MenuButton>("other_langs", localized("other_langs"),
        ButtonRowOptions { .disclosureIndicator = true, .imageName = "ic_other_langs" }) };
    // The rating entry is offered only while the app is not rated.
    if (!isRated)
        apps.push_back(makeItem<MenuButton>("rate_app", localized("main_menu_rate_app"), ButtonRowOptions { .imageName = "ic_rate_app" }));
    sections.emplace_back(std::move(apps), "section_apps");
    const std::optional<std::string>& warning = backupWarning;
    std::optional<std::string> motivation;
    // The warning subtitle and its motivation note come together: with no warning both stay empty.
    if (backupWarning)
        motivation = localized("settings_backup_warning_motivation");
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<MenuButton>("backup", localized("settings_backup"),
                ButtonRowOptions { .subtitle = warning, .subtitleColor = ColorScheme::mainRed(), .note = motivation, .imageName = "ic_backup" }),
            makeItem<MenuButton>("restore", localized("settings_restore"), ButtonRowOptions { .imageName = "ic_restore" }),
            makeItem<MenuButton>("reset_all_progress", localized("data_management_btn_reset_all_progress"),
                ButtonRowOptions { .imageName = "ic_reset" }),
        },
        "section_backup_restore");
    sections.emplace_back(
        std::vector<ListItemPtr> {
            makeItem<MenuButton>("support", localized("main_menu_support"),
                ButtonRowOptions { .disclosureIndicator = true, .imageName = "ic_support" }),
            makeItem<MenuButton>("about", localized("main_menu_about_title"),
                ButtonRowOptions { .disclosureIndicator = true, .imageName = "ic_about" }),
        },
        "section_other");
    // Sign-out and deletion appear only for a learner whose email was read.
    if (account.isVisible && account.userEmail) {
        sections.emplace_back(
            std::vector<ListItemPtr> {
                makeItem<MenuButton>("sign_out", localized("account_btn_sign_out")),
                makeItem<MenuButton>("delete_account", localized("account_btn_delete_account"), ButtonRowOptions { .destructive = true }),
            },
            "sign_out_section");
    }
    return sections;
}

void MenuPresenter::attach(MenuView& view)
{
    Presenter::attach(view);
    // Attaching fills the table at once, so the first view of the menu is never empty.
    reload();
}

void MenuPresenter::reload()
{
    if (!view())
        return;
    std::optional<std::string> warning;
    auto& backupRestore = BackupRestore::shared();
    if (backupRestore.isBackupReminderDue())
        warning = backupRestore.backupWarningText();
    // Section order: the optional account row, settings, apps, backup and restore, other, the
    // optional sign-out section, then whatever AdsEntries adds.
    auto sections = buildSections(warning, DI::ratingDefaults().isRated(), accountRows());
    AdsEntries::addConsentRow(sections);
    view()->showSections(std::move(sections), true);
}

void MenuPresenter::onItemClick(const ListItem& item)
{
    const std::string& id = item.id;
    // Analytics runs before the view check, so a tap is counted even when no view is attached.
    static const std::pair<const char*, const char*> kEvents[] { { "other_langs", "side_menu_other_langs_clicked" },
        { "rate_app", "side_menu_rate_clicked" }, { "settings", "side_menu_settings_clicked" },
        { "support", "side_menu_contact_us_clicked" }, { "about", "side_menu_about_clicked" } };
    for (const auto& [row, event] : kEvents)
        if (id == row)
            Analytics::logEvent(event);
    if (!view())
        return;
    // Ids not named below do nothing; entry screens, including the consent row's "ads", go to
    // openEntry.
    if (id == "rate_app")
        // Rated once the prompt or the store page showed: the entry goes then. The token expires at
        // detach, before this presenter goes.
        MiscHelper::rateApp(DI::remoteConfig(), [this, attached = scope().token()] {
            // An expired token means the view detached, so the reload is skipped.
            if (!attached.expired())
                reload();
        });
    else if (id == "reset_all_progress")
        view()->confirmResetAllProgress();
    else if (id == "support")
        view()->openSupport();
    else if (id == "sign_out")
        signOut();
    else if (id == "delete_account")
        view()->confirmAccountDeletion();
    else if (id == "settings" || id == "other_langs" || id == "about" || id == "backup" || id == "restore" || id == "ads")
        view()->openEntry(id);
}

void MenuPresenter::resetAllProgress()
{
    // No done action: on success only the flash shows, and the sections are not rebuilt.
    runWithProgress(RepositoryDI::dataRepository().resetAllProgress(), {});
}

void MenuPresenter::signOut()
{
    // The reload right after signOut returns reads the account as it is then.
    AccountDI::accountRepository().signOut();
    reload();
}

void MenuPresenter::deleteAccount()
{
    // The reload runs in done, before the success flash.
    runWithProgress(AccountDI::accountRepository().deleteAccount(), [this] { reload(); });
}

// Shared by reset and deletion: on success done runs first, even with no view, then the flash
// replaces the progress; on failure the progress hides and the error text shows.
void MenuPresenter::runWithProgress(const rx::Completable& work, std::function<void()> done)
{
    if (!view())
        return;
    view()->showProgress();
    run(
        work,
        [this, done] {
            if (done)
                done();
            if (view())
                view()->flashSuccess();
        },
        [this](const rx::Error& error) {
            if (!view())
                return;
            view()->hideProgress();
            view()->showError(errorText(error));
        });
}

void MenuPresenter::backupToFile()
{
    if (!view())
        return;
    view()->showProgress();
    run(
        BackupRestore::shared().backupToFile(),
        [this](const std::string& path) {
            if (!view())
                return;
            view()->hideProgress();
            view()->updateBadges();
            reload();
            view()->shareBackupFile(path);
        },
        [this](const rx::Error& error) {
            if (!view())
                return;
            view()->hideProgress();
            view()->showBackupFailed(error);
        });
}

void MenuPresenter::runOperation(const rx::Completable& operation, Operation kind, std::optional<std::string> backupDoneText)
{
    if (!view())
        return;
    view()->showProgress();
    run(
        operation,
        [this, kind, backupDoneText] {
            if (!view())
                return;
            view()->hideProgress();
            // A restore shows its own success alert, which reloads and reapplies the night mode; a
            // backup shows backupDoneText when given, else a flash, and then refreshes badges and
            // sections.
            if (kind == Operation::Restore) {
                view()->showRestoreSucceeded(localized("settings_restore_ok"));
            } else {
                if (backupDoneText)
                    view()->showMessage(std::nullopt, *backupDoneText, {});
                else
                    view()->flashSuccess();
                view()->updateBadges();
                reload();
            }
        },
        [this, kind](const rx::Error& error) {
            if (!view())
                return;
            view()->hideProgress();
            // Failures are reported under the restore or the backup template according to kind.
            if (kind == Operation::Restore)
                view()->showRestoreFailed(error);
            else
                view()->showBackupFailed(error);
        });
}

void MenuPresenter::backupToGoogleDrive(platform::DriveService& driveService)
{
    auto& operation = menuDriveOperations().backupToGoogleDrive;
    // An empty operation logs and returns before any progress shows.
    if (!operation) {
        platform::log("menu: the Google Drive backup is not available");
        return;
    }
    // The Drive success message has the backup file name "lexafy_de.backup" filled into its
    // template.
    runOperation(operation(driveService), Operation::Backup,
        settings_ui::formatWithTexts(localized("settings_backup_ok_google_drive"), { "lexafy_de.backup" }));
}

void MenuPresenter::restoreFromGoogleDrive(platform::DriveService& driveService)
{
    auto& operation = menuDriveOperations().restoreFromGoogleDrive;
    if (!operation) {
        platform::log("menu: the Google Drive restore is not available");
        return;
    }
    // A restore takes no done text, because restore success has its own alert.
    runOperation(operation(driveService), Operation::Restore);
}

void MenuPresenter::restoreFromFile(const std::string& path) { runOperation(BackupRestore::shared().restoreFromFile(path), Operation::Restore); }

void MenuPresenter::backupToICloud() { runOperation(BackupRestore::shared().backupToICloud(), Operation::Backup); }

void MenuPresenter::restoreFromICloud() { runOperation(BackupRestore::shared().restoreFromICloud(), Operation::Restore); }

// The adapter handles three row kinds: buttons, the sign-in row and the user row; the latter two
// report their taps to this screen.
MenuViewController::MenuViewController()
    : m_adapter(std::make_unique<DiffAdapter>(std::vector<DiffAdapterDelegatePtr> { std::make_shared<ButtonAdapterDelegate>(),
          std::make_shared<SignInAdapterDelegate>(this), std::make_shared<UserAdapterDelegate>(this) }))
{
}

// Detaching here means the presenter finds no view after this screen goes, so its view() checks
// stop any later UI calls.
MenuViewController::~MenuViewController() { detachPresenter(); }

void MenuViewController::viewDidLoad()
{
    MvpController::viewDidLoad();
    updateTitle();
    view().setBackgroundColor(ColorScheme::mainBackground());
    // The table fills the view and resizes with it.
    m_table = view().addSubview(std::make_unique<TableView>(TableViewStyle::InsetGrouped));
    m_table->setBackgroundColor(ColorScheme::mainBackground());
    m_table->setAccessibilityIdentifier("menu_table_view");
    m_table->setFrame(view().bounds());
    m_table->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The adapter is attached before the presenter because the presenter's attach reloads and
    // shows sections at once.
    m_adapter->attach(*m_table, this);
    attachPresenter(*m_presenter);
}

void MenuViewController::updateTitle() { setTitle(localized("main_bottom_navigation_title_menu")); }

void MenuViewController::viewWillAppear(bool animated)
{
    MvpController::viewWillAppear(animated);
    // Reloading on each appearance picks up changes made elsewhere, for example a backup reminder
    // that came due.
    m_presenter->reload();
}

void MenuViewController::scrollToTop()
{
    // The target offset is minus the adjusted top inset, the list's resting position under the
    // bars, not zero.
    if (m_table)
        m_table->setContentOffset({ 0, -m_table->adjustedContentInset().top }, true);
}

void MenuViewController::onItemClick(const ListItemPtr& item)
{
    if (item)
        m_presenter->onItemClick(*item);
}

void MenuViewController::showSections(std::vector<SectionItem> sections, bool animated)
{
    // Only an update over sections already shown is animated, so the first fill after loading is
    // never animated.
    m_adapter->dataSource()->update(std::move(sections), animated && !m_adapter->dataSource()->sections().empty());
}

void MenuViewController::confirmResetAllProgress()
{
    auto alert = std::make_unique<AlertController>(localized("confirmation"), localized("data_management_reset_all_progress_confirmation"));
    alert->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
    // The reset runs only from the destructive action; cancel does nothing.
    alert->addAction({ localized("data_management_btn_reset_all_progress"), AlertActionStyle::Destructive, [this] { m_presenter->resetAllProgress(); } });
    present(std::move(alert), true);
}

void MenuViewController::openSupport() { platform::systemActions().openUrl(MiscHelper::supportUrl()); }

void MenuViewController::openEntry(const std::string& rowId)
{
    auto& openers = shellOpeners();
    if (rowId == "settings" && openers.settings)
        openers.settings(*this);
    else if (rowId == "other_langs" && openers.courses)
        openers.courses(*this);
    else if (rowId == "about" && openers.about)
        openers.about(*this);
    else if ((rowId == "backup" || rowId == "restore") && openers.backupRestoreSheet)
        openers.backupRestoreSheet(*this, rowId == "restore");
    else if (rowId == "ads")
        AdsEntries::showConsentForm(*this, [this] { m_presenter->reload(); }); // runs only while this screen exists
    else
        platform::log("menu: the screen of \"" + rowId + "\" is not available");
}

void MenuViewController::showProgress() { statusDialogController().showProgress(); }

void MenuViewController::flashSuccess()
{
    statusDialogController().hideProgress();
    // The dialog hides and the shared HUD flashes success briefly.
    ProgressHud::shared().flash(true, 0.3);
}

void MenuViewController::hideProgress()
{
    statusDialogController().hideProgress();
    ProgressHud::shared().hide(true);
}


void MenuViewController::showMessage(std::optional<std::string> title, std::string message, std::function<void()> completion)
{
    auto alert = AlertFactory::messageAlert(*this, view(), message, {});
    alert->setTitle(title.value_or(""));
    present(std::move(alert), true, std::move(completion));
}

void MenuViewController::showRestoreSucceeded(const std::string& message)
{
    // The sections reload before the message, so the menu under the alert already shows the
    // restored data.
    m_presenter->reload();
    showMessage(std::nullopt, message, platform::guard(*this, [this] {
        // After the alert closes, the stored night mode is applied to the current scene; with no
        // stored value "auto" is used.
        const auto stored = platform::PreferenceStore::standard().getString(PreferenceKeys::nightMode);
        if (auto* scene = SceneDelegate::current())
            scene->applyNightMode(SceneDelegate::nightModeFromText(stored.value_or("auto")));
        updateBadges();
    }));
}

void MenuViewController::shareBackupFile(const std::string& path)
{
    // The share result is ignored.
    platform::shareSheet().present(path, *this, [](bool) { });
}

void MenuViewController::onBackupToICloud() { m_presenter->backupToICloud(); }

// Drive requests start the sign-in chain rather than calling the presenter directly.
void MenuViewController::onBackupToGoogleDrive() { backupToGoogleDrive(); }

void MenuViewController::onBackupToFile() { m_presenter->backupToFile(); }

void MenuViewController::onRestoreFromICloud() { m_presenter->restoreFromICloud(); }

void MenuViewController::onRestoreFromGoogleDrive() { restoreFromGoogleDrive(); }

void MenuViewController::onRestoreFromFile()
{
    // "public.item" accepts any document; a cancelled pick does nothing.
    platform::filePicker().pickDocument(*this, { .contentTypes = { "public.item" }, .mode = platform::DocumentPickerMode::Open },
        platform::guard(*this, [this](platform::DocumentPickResult result) {
            if (result.outcome == platform::PickOutcome::Picked)
                m_presenter->restoreFromFile(result.path);
            else if (result.outcome == platform::PickOutcome::Failed)
                showRestoreFailed(rx::Error(result.error));
        }));
}

void MenuViewController::showBackupFailed(const rx::Error& error) { showOperationFailed(error, "settings_backup_failed"); }

void MenuViewController::showRestoreFailed(const rx::Error& error) { showOperationFailed(error, "settings_restore_failed"); }

void MenuViewController::showOperationFailed(const rx::Error& error, const char* templateKey)
{
    // An expired Drive authorisation asks for the sign-in again, which then repeats the request;
    // a second expiry within the same request is reported like any failure.
    if (BackupRestore::isDriveAuthorizationExpired(error) && !m_hasRetriedSignIn) {
        // The flag is set before signing in, so a second expiry in the same request shows the
        // message instead.
        m_hasRetriedSignIn = true;
        signInToGoogle();
        return;
    }
    // The error's text fills the template of the backup or the restore message.
    showMessage(localized("error"), settings_ui::formatWithTexts(localized(templateKey), { errorText(error) }), {});
}

void MenuViewController::updateBadges()
{
    if (listener)
        listener->updateBadges();
}

platform::DriveService& MenuViewController::driveService()
{
    // Made on first use and then reused, so every step sets the authoriser on the same service.
    if (!m_driveService)
        m_driveService = platform::makeDriveService();
    return *m_driveService;
}

void MenuViewController::startDriveRequest(BackupRestoreAction action)
{
    // The action is set before the previous sign-in is asked for, so however soon the sign-in
    // answers it runs this request and never the one before.
    googleDriveBackupRestoreAction = action;
    // Each new request gets its own single retry.
    m_hasRetriedSignIn = false;
    platform::googleSignIn().restorePreviousSignIn(
        platform::guard(*this, [this](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error) {
            onPreviousSignInRestored(std::move(user), std::move(error));
        }));
}

void MenuViewController::backupToGoogleDrive() { startDriveRequest(BackupRestoreAction::Backup); }

void MenuViewController::restoreFromGoogleDrive() { startDriveRequest(BackupRestoreAction::Restore); }

void MenuViewController::onPreviousSignInRestored(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error)
{
    // No previous user and an error both lead to the interactive sign-in.
    if (!user || error) {
        signInToGoogle();
        return;
    }
    // A learner already signed in goes through one browser round, the one that adds Drive.
    if (user->hasGrantedScope(platform::kGoogleDriveFileScope))
        runPendingDriveAction(*user);
    else
        requestDriveScope();
}

void MenuViewController::signInToGoogle()
{
    const auto plist = platform::Bundle::main().text("GoogleService-Info_de_ru", "plist");
    // Without a readable config text containing "<dict>", sign-in stops with only a log line, and
    // the pending action stays set.
    if (!plist || plist->find("<dict>") == std::string::npos) {
        platform::log("menu: Google sign-in is not configured");
        return;
    }
    platform::googleSignIn().signIn(*this,
        platform::guard(*this, [this](std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error) {
            onInteractiveSignInCompleted(std::move(user), std::move(error));
        }));
}

void MenuViewController::onInteractiveSignInCompleted(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error)
{
    if (error) {
        showDriveAuthenticationError(*error);
        return;
    }
    // A round that ends with neither user nor error ends quietly.
    if (!user)
        return;
    if (user->hasGrantedScope(platform::kGoogleDriveFileScope))
        runPendingDriveAction(*user);
    else
        requestDriveScope();
}

void MenuViewController::requestDriveScope()
{
    platform::googleSignIn().addScopes({ platform::kGoogleDriveFileScope }, *this,
        platform::guard(*this, [this](std::optional<platform::GoogleUser> scoped, std::optional<platform::GoogleSignInError> scopeError) {
            onDriveScopeAdded(std::move(scoped), std::move(scopeError));
        }));
}

void MenuViewController::onDriveScopeAdded(std::optional<platform::GoogleUser> user, std::optional<platform::GoogleSignInError> error)
{
    // Access counts only when the returned user really holds the Drive file scope.
    if (user && !error && user->hasGrantedScope(platform::kGoogleDriveFileScope)) {
        runPendingDriveAction(*user);
        return;
    }
    if (error) {
        showDriveAuthenticationError(*error);
        return;
    }
    // The learner signed in but left Drive's box unticked: that is what the alert says.
    platform::log("menu: the Google sign-in ended without Drive access");
    auto alert = AlertFactory::messageAlert(*this, view(), localized("drive_error_access_not_granted"), {});
    alert->setTitle(localized("drive_authentication_error_title"));
    present(std::move(alert), true);
    // The authoriser is cleared so the service keeps no access from an earlier sign-in.
    driveService().setAuthorizer(nullptr);
}

void MenuViewController::showDriveAuthenticationError(const platform::GoogleSignInError& error)
{
    // Cleared before the kind check, so even a browser that did not open leaves no authoriser.
    driveService().setAuthorizer(nullptr);
    // A browser that did not open was told by the sign-in round itself: one alert is enough.
    if (error.kind == platform::GoogleSignInError::Kind::BrowserNotOpened)
        return;
    auto alert = AlertFactory::messageAlert(*this, view(), errorText(providerAuthorization::googleFailure(error)), {});
    alert->setTitle(localized("drive_authentication_error_title"));
    present(std::move(alert), true);
}

void MenuViewController::runPendingDriveAction(const platform::GoogleUser& user)
{
    // The authoriser is set before the request runs; an action that is neither Restore nor Backup
    // does nothing.
    driveService().setAuthorizer(user.authorizer);
    if (googleDriveBackupRestoreAction == BackupRestoreAction::Restore)
        m_presenter->restoreFromGoogleDrive(driveService());
    else if (googleDriveBackupRestoreAction == BackupRestoreAction::Backup)
        m_presenter->backupToGoogleDrive(driveService());
}
void MenuViewController::showError(const std::string& text) { present(AlertFactory::errorAlert(*this, view(), text, {}), true); }

void MenuViewController::openSignIn()
{
    // Remote config chooses whether the sign-up or the sign-in screen comes first.
    const bool signUpFirst = DI::remoteConfig().signInFlowMenu() == SignInFlow::SIGN_UP_FIRST;
    present(signUpFirst ? SignUpViewController::create(this, "", SignInFlow::SIGN_UP_FIRST) : SignInViewController::create(this, "", SignInFlow::SIGN_IN_FIRST),
        true);
}

void MenuViewController::showAccountActions()
{
    auto sheet = std::make_unique<AlertController>("", "", AlertControllerStyle::ActionSheet);
    // The actions hold a weak pointer, so a tap after the screen is gone does nothing.
    auto screen = weakPtr();
    sheet->addAction({ localized("account_btn_sign_out"), AlertActionStyle::Default, [screen] {
                          if (auto* menu = static_cast<MenuViewController*>(screen.get()))
                              menu->presenter().signOut();
                      } });
    sheet->addAction({ localized("account_btn_delete_account"), AlertActionStyle::Destructive, [screen] {
                          if (auto* menu = static_cast<MenuViewController*>(screen.get()))
                              menu->confirmAccountDeletion();
                      } });
    sheet->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
    present(std::move(sheet), true);
}

void MenuViewController::confirmAccountDeletion()
{
    auto alert = std::make_unique<AlertController>(localized("account_deletion_confirmation_title"), localized("account_deletion_confirmation_question"));
    auto screen = weakPtr();
    alert->addAction({ localized("common_cancel"), AlertActionStyle::Cancel, {} });
    // Deletion runs only from the destructive action, through the same weak pointer.
    alert->addAction({ localized("account_btn_delete_account"), AlertActionStyle::Destructive, [screen] {
                          if (auto* menu = static_cast<MenuViewController*>(screen.get()))
                              menu->presenter().deleteAccount();
                      } });
    present(std::move(alert), true);
}

void MenuViewController::onSignInClicked(const std::string&) { openSignIn(); }

void MenuViewController::onUserClicked(const std::string&) { showAccountActions(); }

// After signing in, the reload swaps the sign-in row for the user row and adds the sign-out
// section.
void MenuViewController::onSignedIn() { m_presenter->reload(); }
