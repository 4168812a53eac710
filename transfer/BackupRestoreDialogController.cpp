/*
 * Builds the backup sheet's rows from three pieces of state (the action, the current reminder
 * period and whether the period options are expanded) and rebuilds them after every change that
 * affects them. A click either closes the sheet and then calls the listener method for that
 * destination, or changes the reminder rows. Choosing a period stores it in the settings at once
 * and collapses the options. viewDidLoad must seed the period before the first reload, since the
 * rows read it.
 */
#include "transfer/BackupRestoreDialogController.h"

#include "core/ColorScheme.h"
#include "core/Fonts.h"
#include "core/Localization.h"
#include "settings/SettingsDI.h"
#include "settings/SettingsDefaults.h"
#include "transfer/BackupRestoreDialogListener.h"
#include "ui/ButtonRows.h"
#include "ui/LayoutRows.h"
#include "ui/OptionRows.h"
#include "ui/TextRows.h"

namespace {

// Weekly, and any value the switch does not list, falls through to the "_values_1" key; Never maps
// to "_values_0" and Monthly to "_values_2".
const char* periodValueKey(BackupReminderPeriod period)
{
    switch (period) {
    case BackupReminderPeriod::Never:
        return "settings_backup_reminder_period_values_0";
    case BackupReminderPeriod::Monthly:
        return "settings_backup_reminder_period_values_2";
    case BackupReminderPeriod::Weekly:
        break;
    }
    return "settings_backup_reminder_period_values_1";
}

// The same margin is applied on both sides: 0 for the subtitle, 16 for the reminder title.
ListItemPtr textRow(const std::string& id, const char* key, double margin)
{
    return makeItem<TextAdapterDelegate::Item>(id, Fonts::mediumText(), localized(key), std::nullopt, ColorScheme::textNormal(),
        TextAdapterDelegate::CellBackground::clear(), platform::kit::TextAlignment::Left, margin, margin, false);
}

} // namespace

// With a null pointer the reference binds to the shared settings; a given object is held by
// reference, so it must outlive the sheet.
BackupRestoreDialogController::BackupRestoreDialogController(SettingsDefaults* settings)
    : m_settings(settings ? *settings : SettingsDI::settingsDefaults())
{
}

std::vector<DiffAdapterDelegatePtr> BackupRestoreDialogController::delegates()
{
    return { std::make_shared<SpaceAdapterDelegate>(), std::make_shared<TitleAdapterDelegate>(), std::make_shared<TextAdapterDelegate>(),
        std::make_shared<SelectAdapterDelegate>(true), std::make_shared<ButtonAdapterDelegate>(true),
        std::make_shared<SelectionOptionAdapterDelegate>(true) };
}

void BackupRestoreDialogController::viewDidLoad()
{
    BaseBottomDialog::viewDidLoad();
    // Both copies start at the stored value, so the first reload shows the stored period as
    // selected.
    const auto period = m_settings.backupReminderPeriod();
    initialReminderPeriod = period;
    currentReminderPeriod = period;
    reload();
}

std::vector<SectionItem> BackupRestoreDialogController::buildSections() const
{
    // An unset action counts as restore, since isBackup compares it with backup alone.
    const bool backup = isBackup();
    std::vector<SectionItem> sections;
    sections.emplace_back(std::vector<ListItemPtr> {
                              makeItem<TitleAdapterDelegate::Item>("title", localized(backup ? "settings_backup" : "settings_restore")),
                              makeItem<SpaceAdapterDelegate::Item>("title_subtitle_space", 12, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false),
                              textRow("subtitle", backup ? "settings_backup_storage_title" : "settings_restore_storage_title", 0),
                          },
        "title");
    // The ids differ by direction so that onItemClick can tell a backup destination from a restore
    // one.
    auto button = [](const std::string& id, const char* title, const char* image) -> ListItemPtr {
        return makeItem<ButtonAdapterDelegate::Item>(id, localized(title), ButtonRowOptions { .imageName = std::string(image) });
    };
    sections.emplace_back(std::vector<ListItemPtr> {
                              button(backup ? "backup_icloud" : "restore_icloud", "settings_backup_storage_icloud", backup ? "ic_backup" : "ic_restore"),
                              button(backup ? "backup_goog_drive" : "restore_goog_drive", "settings_backup_storage_google_drive", "ic_google_drive"),
                              button(backup ? "backup_file" : "restore_file", "settings_backup_storage_file",
                                  backup ? "ic_backup_to_file" : "ic_restore_from_file"),
                          },
        "options");
    // A restore sheet ends after the three destinations and has no reminder rows.
    if (!backup)
        return sections;
    // If no period has been read yet, Weekly is shown.
    const auto current = currentReminderPeriod.value_or(BackupReminderPeriod::Weekly);
    // Collapsed, the period is one select row showing the current value; tapping it (id
    // "reminder_period") expands the options.
    if (!periodOptionsExpanded) {
        sections.emplace_back(std::vector<ListItemPtr> { makeItem<SelectAdapterDelegate::Item>("reminder_period",
                                  localized("settings_backup_reminder_period_title"), localized(periodValueKey(current))) },
            "notifications");
        return sections;
    }
    sections.emplace_back(std::vector<ListItemPtr> {
                              makeItem<SpaceAdapterDelegate::Item>("space", 12, SpaceAdapterDelegate::BackgroundStyle::BACKGROUND, false),
                              textRow("setting_title", "settings_backup_reminder_period_title", 16),
                          },
        "reminder_title");
    auto option = [current](const std::string& id, BackupReminderPeriod period) -> ListItemPtr {
        // The option equal to the current period is shown as selected, e.g. current Monthly
        // selects only "reminder_period_2".
        return makeItem<SelectionOptionAdapterDelegate::Item>(id, localized(periodValueKey(period)), std::nullopt, current == period);
    };
    // Shown in the order Weekly, Monthly, Never; each id ends in the same digit as that period's
    // value key, which onItemClick maps back to the period.
    sections.emplace_back(std::vector<ListItemPtr> {
                              option("reminder_period_1", BackupReminderPeriod::Weekly),
                              option("reminder_period_2", BackupReminderPeriod::Monthly),
                              option("reminder_period_0", BackupReminderPeriod::Never),
                          },
        "reminder_options");
    return sections;
}

void BackupRestoreDialogController::reload()
{
    // The built rows are kept so that sections() returns what was last passed to the delegate.
    m_sections = buildSections();
    dialogDelegate().setSections(m_sections);
}

void BackupRestoreDialogController::onItemClick(const ListItemPtr& item)
{
    // A null item is ignored.
    if (item)
        onItemClick(item->id);
}

void BackupRestoreDialogController::onItemClick(const std::string& id)
{
    using L = BackupRestoreDialogListener;
    // Ids with no branch, such as the title or spacer rows, do nothing.
    if (id == "backup_icloud")
        closeThen(&L::onBackupToICloud);
    else if (id == "backup_goog_drive")
        closeThen(&L::onBackupToGoogleDrive);
    else if (id == "backup_file")
        closeThen(&L::onBackupToFile);
    else if (id == "restore_icloud")
        closeThen(&L::onRestoreFromICloud);
    else if (id == "restore_goog_drive")
        closeThen(&L::onRestoreFromGoogleDrive);
    else if (id == "restore_file")
        closeThen(&L::onRestoreFromFile);
    else if (id == "reminder_period") {
        periodOptionsExpanded = true;
        reload();
    } else if (id == "reminder_period_0")
        choosePeriod(BackupReminderPeriod::Never);
    else if (id == "reminder_period_1")
        choosePeriod(BackupReminderPeriod::Weekly);
    else if (id == "reminder_period_2")
        choosePeriod(BackupReminderPeriod::Monthly);
}

void BackupRestoreDialogController::choosePeriod(BackupReminderPeriod period)
{
    currentReminderPeriod = period;
    // Stored immediately, with no confirmation step, then the list collapses back to one row.
    m_settings.setBackupReminderPeriod(period);
    periodOptionsExpanded = false;
    reload();
}

void BackupRestoreDialogController::closeThen(void (BackupRestoreDialogListener::*operation)())
{
    // The delegate runs the action only while this sheet exists; the listener outlives the sheet.
    auto* target = listener;
    // The action is set to run after the dismissal and delayed, so the listener starts its work
    // only once the sheet is gone.
    dialogDelegate().dismissWithAction(
        [target, operation] {
            if (target)
                (target->*operation)();
        },
        { .runAfterDismissal = true, .delayed = true });
}
