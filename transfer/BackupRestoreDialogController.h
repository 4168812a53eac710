#pragma once

#include "settings/SettingValues.h"
#include "transfer/BackupRestore.h"
#include "ui/BaseBottomDialog.h"
#include "ui/DiffAdapterListener.h"

#include <optional>
#include <vector>

class BackupRestoreDialogListener;
class SettingsDefaults;

// The bottom sheet in which the learner picks where a backup goes or where a restore comes from:
// iCloud, Google Drive or a file; for a backup also the reminder period, stored at once. The sheet
// does no backup work: a destination closes it and then tells the listener. Owned by its
// presentation; the listener (the menu screen) outlives it. Main thread.
class BackupRestoreDialogController final : public BaseBottomDialog, public DiffAdapterListener {
public:
    // `settings` none: the shared settings.
    explicit BackupRestoreDialogController(SettingsDefaults* settings = nullptr);

    std::optional<BackupRestoreAction> action;
    BackupRestoreDialogListener* listener = nullptr;
    std::optional<BackupReminderPeriod> initialReminderPeriod;
    std::optional<BackupReminderPeriod> currentReminderPeriod;
    bool periodOptionsExpanded = false;

    std::vector<DiffAdapterDelegatePtr> delegates() override;
    void viewDidLoad() override;
    void onItemClick(const ListItemPtr& item) override;
    void onItemClick(const std::string& id);

    // The rows for the current state.
    std::vector<SectionItem> buildSections() const;
    const std::vector<SectionItem>& sections() const { return m_sections; }

private:
    bool isBackup() const { return action == BackupRestoreAction::backup; }
    void reload();
    void choosePeriod(BackupReminderPeriod period);
    void closeThen(void (BackupRestoreDialogListener::*operation)());

    SettingsDefaults& m_settings;
    std::vector<SectionItem> m_sections;
};
